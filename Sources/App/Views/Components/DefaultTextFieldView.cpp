#include "DefaultTextFieldView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"

DefaultTextFieldView::DefaultTextFieldView(QWidget* parent) : ui::View(parent) { setupViews(); }

void DefaultTextFieldView::setupViews() {
    textField->setTextColor(AppColor::titleText);
    textField->setFont(appFont(15, FontWeight::regular));
    bottomLineView->setBackgroundColor(AppColor::line);
    ui::addSubview(this, textField);
    ui::addSubview(this, bottomLineView);
}

QSize DefaultTextFieldView::sizeHint() const { return QSize(int(300 * designScale()), int(std::round(41 * designScale()))); }

void DefaultTextFieldView::layoutSubviews() {
    const double s = designScale();
    // field: top 0, leading and trailing 10, height 40; line under it, 1 high
    textField->setGeometry(QRectF(10 * s, 0, width() - 20 * s, 40 * s).toRect());
    bottomLineView->setGeometry(QRectF(0, 40 * s, width(), 1 * s).toRect());
}
