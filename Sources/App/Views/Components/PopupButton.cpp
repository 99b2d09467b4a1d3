#include "PopupButton.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"

PopupButton::PopupButton(QWidget* parent) : ui::Button(parent) { setupViews(); }

void PopupButton::setupViews() {
    actionTitleLabel->setTextColor(AppColor::titleText);
    actionTitleLabel->setFont(appFont(14, FontWeight::regular));
    actionTitleLabel->setUserInteractionEnabled(false);
    actionIconImageView->setTintColor(AppColor::primaryText);
    actionIconImageView->setContentMode(ui::ContentMode::aspectFit);
    actionIconImageView->setUserInteractionEnabled(false);
    ui::addSubview(this, actionTitleLabel);
    ui::addSubview(this, actionIconImageView);
}

void PopupButton::configure(const QString& title, const QString& symbolName) {
    actionTitleLabel->setText(title);
    actionIconImageView->setSymbol(symbolName, 18, ui::SymbolWeight::medium);
    QResizeEvent event(size(), size());
    resizeEvent(&event);
}

void PopupButton::resizeEvent(QResizeEvent* event) {
    ui::Button::resizeEvent(event);
    const double s = designScale();
    // title: leading 20, centred; icon: trailing 20, centred, its symbol's size
    const QSize title = actionTitleLabel->sizeHint();
    actionTitleLabel->setGeometry(QRectF(20 * s, (height() - title.height()) / 2.0, title.width(), title.height()).toRect());
    const double icon = 18;
    actionIconImageView->setGeometry(QRectF(width() - 20 * s - icon, (height() - icon) / 2.0, icon, icon).toRect());
}
