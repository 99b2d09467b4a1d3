/*
 * Declares a view whose 40-high text field sits over a 1-high line, both built and laid out in
 * setupViews.
 */
#pragma once

#include "Widgets/TextField.h"
#include "Widgets/View.h"

// A text field over a hairline.
class DefaultTextFieldView : public ui::View {
    Q_OBJECT
public:
    explicit DefaultTextFieldView(QWidget* parent = nullptr);

    ui::Lazy<ui::TextField> textField{this};
    ui::Lazy<ui::View> bottomLineView{this};

    virtual void setupViews();
};
