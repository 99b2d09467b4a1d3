#include "IconTitleButton.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"

IconTitleButton::IconTitleButton(QWidget* parent) : ui::Button(parent) {
    setupViews();
    setupLayout();
}

void IconTitleButton::setupViews() {
    setClipsToBounds(true);
    setCornerRadius(12.5);
    centerView->setUserInteractionEnabled(false);
    nameLabel->setFont(appFont(12, FontWeight::regular));
    iconImageView->setContentMode(ui::ContentMode::aspectFit);
}

void IconTitleButton::setupLayout() {
    ui::addSubview(this, centerView);
    ui::addSubview(centerView, iconImageView);
    ui::addSubview(centerView, nameLabel);
}

void IconTitleButton::configure(const QString& symbolName, const QString& title) {
    setBackgroundColor(AppColor::surface);
    setCornerRadius(25);
    nameLabel->setText(title);
    nameLabel->setTextColor(AppColor::primaryText);
    nameLabel->setFont(appFont(18, FontWeight::bold));
    iconImageView->setSymbol(symbolName, 18, ui::SymbolWeight::semibold);
    iconImageView->setTintColor(AppColor::primaryText);
    QResizeEvent event(size(), size());
    resizeEvent(&event);
}

void IconTitleButton::resizeEvent(QResizeEvent* event) {
    ui::Button::resizeEvent(event);
    const double s = designScale();
    // icon and title in one group, the group centred in the button
    const QSize icon = iconImageView->sizeHint();
    const QSize title = nameLabel->sizeHint();
    const double groupW = icon.width() + 5 * s + title.width();
    const double groupH = std::max(icon.height(), title.height());
    centerView->setGeometry(QRectF((width() - groupW) / 2, (height() - groupH) / 2, groupW, groupH).toRect());
    iconImageView->setGeometry(QRectF(0, 0, icon.width(), groupH).toRect());
    nameLabel->setGeometry(QRectF(icon.width() + 5 * s, 0, title.width(), groupH).toRect());
}
