/*
 * Builds a button whose icon and title sit side by side inside a centre view, which is itself
 * centred in the button, so the pair stays one centred group whatever the title's width. The
 * constructor sets a small style: radius 12.5 and a 12-point title. configure then restyles it
 * larger, with the surface background, radius 25, and an 18-point bold title and symbol.
 */
#include "IconTitleButton.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

IconTitleButton::IconTitleButton(QWidget* parent) : ui::Button(parent) {
    setupViews();
    setupLayout();
}

void IconTitleButton::setupViews() {
    setClipsToBounds(true);
    setCornerRadius(12.5);
    // The centre view covers the button's content, so it takes no input itself and taps on the
    // icon or title reach the button beneath.
    centerView->setUserInteractionEnabled(false);
    nameLabel->setFont(appFont(12, FontWeight::regular));
    iconImageView->setContentMode(ui::ContentMode::aspectFit);
}

void IconTitleButton::setupLayout() {
    ui::addSubview(this, centerView);
    ui::addSubview(centerView, iconImageView);
    ui::addSubview(centerView, nameLabel);

    const double s = designScale();
    using ui::layout;
    // centerView centred in the button; icon then title inside it, one group
    layout(centerView).center().equalTo(this);
    layout(iconImageView).leading().top().bottom().equalTo(centerView);
    // The title starts 5 scaled points after the icon's trailing edge.
    layout(nameLabel).leading().equalTo(iconImageView).trailing().offset(5 * s);
    layout(nameLabel).top().bottom().trailing().equalTo(centerView);
}

void IconTitleButton::configure(const QString& symbolName, const QString& title) {
    setBackgroundColor(AppColor::surface);
    setCornerRadius(25);
    nameLabel->setText(title);
    nameLabel->setTextColor(AppColor::primaryText);
    nameLabel->setFont(appFont(18, FontWeight::bold));
    iconImageView->setSymbol(symbolName, 18, ui::SymbolWeight::semibold);
    iconImageView->setTintColor(AppColor::primaryText);
}

