#include "TitleRequiredView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"

TitleRequiredView::TitleRequiredView(QWidget* parent) : ui::View(parent) { setupViews(); }

void TitleRequiredView::setupViews() {
    titleLabel->setTextColor(AppColor::primaryText);
    titleLabel->setFont(appFont(16, FontWeight::bold));
    requiredLabel->setText(QStringLiteral("(required)"));
    requiredLabel->setTextColor(AppColor::placeholder);
    requiredLabel->setFont(appFont(12, FontWeight::bold));
    ui::addSubview(this, titleLabel);
    ui::addSubview(this, requiredLabel);
}

QSize TitleRequiredView::sizeHint() const {
    const QSize title = titleLabel->sizeHint();
    return QSize(title.width() + int(5 * designScale()) + requiredLabel->sizeHint().width(), title.height());
}

void TitleRequiredView::layoutSubviews() {
    // title: leading, top and bottom on the view; marker 5 after it, centred
    const QSize title = titleLabel->sizeHint();
    titleLabel->setGeometry(0, 0, title.width(), height());
    const QSize marker = requiredLabel->sizeHint();
    requiredLabel->setGeometry(QRectF(title.width() + 5 * designScale(), (height() - marker.height()) / 2.0, marker.width(), marker.height()).toRect());
    titleLabel->update();
}
