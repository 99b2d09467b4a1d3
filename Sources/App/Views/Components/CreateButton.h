#pragma once

#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"

// The large plus tile of the tutor editor: a plus symbol over "Create your tutor".
class CreateButton : public ui::Button {
    Q_OBJECT
public:
    explicit CreateButton(QWidget* parent = nullptr);

    ui::Lazy<ui::ImageView> addIcon{this};
    ui::Lazy<ui::Label> createLabel{this};

    virtual void setupViews();
};
