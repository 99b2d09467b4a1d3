#pragma once

#include "Widgets/TextField.h"
#include "Widgets/View.h"

// A single-line input in a rounded box (tutor and task editors).
class InputTextFieldView : public ui::View {
    Q_OBJECT
public:
    explicit InputTextFieldView(QWidget* parent = nullptr);

    ui::Lazy<ui::TextField> textField{this};

    virtual void setupViews();
    // The placeholder in AppColor::placeholder (in the field's font); radius in design points.
    virtual void configure(const QString& placeholder, int cornerRadius);
};
