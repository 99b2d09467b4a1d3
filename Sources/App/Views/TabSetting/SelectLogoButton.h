#pragma once

#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

// The icon chooser's "Select" button: a checkmark and "Select", centred on the accent colour.
class SelectLogoButton : public ui::Button {
    Q_OBJECT
public:
    explicit SelectLogoButton(QWidget* parent = nullptr);

    ui::Lazy<ui::View> centerView{this};
    ui::Lazy<ui::ImageView> markIcon{this};
    ui::Lazy<ui::Label> selectLabel{this};

protected:
    virtual void setupViews();
    virtual void setupLayout();
};
