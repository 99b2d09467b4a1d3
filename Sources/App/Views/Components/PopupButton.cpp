/*
 * A popover menu row built as a button: a title pinned 20 scaled points in from the leading edge
 * and a tinted symbol 20 in from the trailing edge, both centred vertically. configure fills in
 * the text and the symbol after construction.
 */
#include "PopupButton.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

PopupButton::PopupButton(QWidget* parent) : ui::Button(parent) { setupViews(); }

void PopupButton::setupViews() {
    actionTitleLabel->setTextColor(AppColor::titleText);
    actionTitleLabel->setFont(appFont(14, FontWeight::regular));
    // Both parts let clicks through, so a click anywhere on the row reaches the button.
    actionTitleLabel->setUserInteractionEnabled(false);
    actionIconImageView->setTintColor(AppColor::primaryText);
    actionIconImageView->setContentMode(ui::ContentMode::aspectFit);
    actionIconImageView->setUserInteractionEnabled(false);
    ui::addSubview(this, actionTitleLabel);
    ui::addSubview(this, actionIconImageView);

    const double s = designScale();
    using ui::layout;
    // title: leading 20, centred; icon: trailing 20, centred, its symbol's size
    layout(actionTitleLabel).leading().equalTo(this).offset(20 * s);
    layout(actionTitleLabel).centerY().equalTo(this);
    layout(actionIconImageView).trailing().equalTo(this).offset(-20 * s);
    layout(actionIconImageView).centerY().equalTo(this);
}

void PopupButton::configure(const QString& title, const QString& symbolName) {
    actionTitleLabel->setText(title);
    // The icon has no size constraint, so the 18-point medium symbol sets its size.
    actionIconImageView->setSymbol(symbolName, 18, ui::SymbolWeight::medium);
}

