#pragma once

#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"

// A row of the small popover menus: a title on the left and a symbol on the right.
class PopupButton : public ui::Button {
    Q_OBJECT
public:
    explicit PopupButton(QWidget* parent = nullptr);

    ui::Lazy<ui::Label> actionTitleLabel{this};
    ui::Lazy<ui::ImageView> actionIconImageView{this};

    virtual void setupViews();
    virtual void configure(const QString& title, const QString& symbolName);
};
