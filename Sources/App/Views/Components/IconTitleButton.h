#pragma once

#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

// A button whose symbol and title form one centred group ("Share", "Save").
class IconTitleButton : public ui::Button {
    Q_OBJECT
public:
    explicit IconTitleButton(QWidget* parent = nullptr);

    ui::Lazy<ui::View> centerView{this};
    ui::Lazy<ui::ImageView> iconImageView{this};
    ui::Lazy<ui::Label> nameLabel{this};

    virtual void setupViews();
    virtual void setupLayout();
    virtual void configure(const QString& symbolName, const QString& title);
};
