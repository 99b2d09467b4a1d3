/*
 * Builds a rounded, surface-coloured box that holds one text field, inset 8 at its sides and
 * centred vertically. configure sets the placeholder and scales the radius.
 */
#include "InputTextFieldView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

InputTextFieldView::InputTextFieldView(QWidget* parent) : ui::View(parent) { setupViews(); }

void InputTextFieldView::setupViews() {
    setBackgroundColor(AppColor::surface);
    setClipsToBounds(true);
    textField->setTextColor(AppColor::primaryText);
    textField->setFont(appFont(14, FontWeight::regular));
    ui::addSubview(this, textField);

    const double s = designScale();
    using ui::layout;
    // field: leading and trailing 8 inside the box, centred; the box's height is the owner's
    layout(textField).horizontalEdges().equalTo(this).inset(8 * s);
    layout(textField).centerY().equalTo(this);
}

void InputTextFieldView::configure(const QString& placeholder, int cornerRadius) {
    textField->setPlaceholder(placeholder, AppColor::placeholder);
    // The radius is given in design points. At scale 1.5, a radius of 10 becomes 15.
    setCornerRadius(cornerRadius * designScale());
}

