/*
 * Declares a bold field title followed by a placeholder-coloured "(required)" label that sizes the
 * view.
 */
#pragma once

#include "Widgets/Label.h"
#include "Widgets/View.h"

// A field title followed by "(required)".
class TitleRequiredView : public ui::View {
    Q_OBJECT
public:
    explicit TitleRequiredView(QWidget* parent = nullptr);

    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::Label> requiredLabel{this};

    virtual void setupViews();
};
