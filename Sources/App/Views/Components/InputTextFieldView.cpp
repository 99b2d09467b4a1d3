#include "InputTextFieldView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"

InputTextFieldView::InputTextFieldView(QWidget* parent) : ui::View(parent) { setupViews(); }

void InputTextFieldView::setupViews() {
    setBackgroundColor(AppColor::surface);
    setClipsToBounds(true);
    textField->setTextColor(AppColor::primaryText);
    textField->setFont(appFont(14, FontWeight::regular));
    ui::addSubview(this, textField);
}

void InputTextFieldView::configure(const QString& placeholder, int cornerRadius) {
    textField->setPlaceholder(placeholder, AppColor::placeholder);
    setCornerRadius(cornerRadius * designScale());
}

QSize InputTextFieldView::sizeHint() const { return QSize(int(300 * designScale()), int(std::round(44 * designScale()))); }

void InputTextFieldView::layoutSubviews() {
    // field: leading and trailing 8 inside the box, centred vertically
    const double s = designScale();
    const int h = textField->sizeHint().height();
    textField->setGeometry(QRectF(8 * s, (height() - h) / 2.0, width() - 16 * s, h).toRect());
}
