/*
 * Builds the home tab's review prompt from the shared popupcard helpers: styling, then views and
 * constraints, then taps, all from the constructor. Taps call notNowAction or rateAction. Each
 * action is looked up when the tap arrives and is skipped while empty.
 */
#include "ReviewRequestPopup.h"

#include "PopupCard.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/Popup/NotificationPopupType.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/Layout/ConstraintLayout.h"

ReviewRequestPopup::ReviewRequestPopup(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
    setupRx();
}

void ReviewRequestPopup::setupViews() {
    // The name is read once, here, for both the title and the rate button's label. For a name X
    // the popup shows "Enjoying X?" and "Rate X".
    const QString name = QString::fromStdString(appName());
    popupcard::styleBackdropAndCard(opacityButton, frameView);
    popupcard::styleTitle(titleLabel, QStringLiteral("Enjoying ") + name + QStringLiteral("?"));
    starsImageView->setImageNamed(QStringLiteral("rating_stars"));
    starsImageView->setContentMode(ui::ContentMode::aspectFit);
    subtitleLabel->setText(QStringLiteral("A rating in the store helps others find the app. It takes a moment."));
    subtitleLabel->setTextColor(AppColor::primaryText);
    subtitleLabel->setFont(appFont(14, FontWeight::regular));
    subtitleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    subtitleLabel->setNumberOfLines(0);
    popupcard::styleButton(notNowButton, QStringLiteral("Not now"), AppColor::primaryText, AppColor::surface);
    popupcard::styleButton(rateButton, QStringLiteral("Rate ") + name, AppColor::popupBackground, AppColor::accent);
}

void ReviewRequestPopup::setupLayout() {
    const double s = designScale();
    popupcard::addViews(this, opacityButton, frameView, {titleLabel, starsImageView, subtitleLabel, notNowButton, rateButton});
    // The store opens only when asked: a Return meant for the field under the popup lands on
    // "Not now".
    ui::holdFocusWhileShown(this, [this] { return notNowButton.get(); });
    ui::layout(opacityButton).edges().equalTo(this);
    popupcard::layoutCardWidth(this, frameView, 26 * s);
    ui::layout(frameView).centerY().equalTo(this);
    // title: centred, 20 from the card's top
    ui::layout(titleLabel).centerX().equalTo(frameView);
    ui::layout(titleLabel).top().equalTo(frameView).top().offset(20 * s);
    // stars: centred, 16 below the title, 190 × 40
    ui::layout(starsImageView).centerX().equalTo(frameView);
    ui::layout(starsImageView).top().equalTo(titleLabel).bottom().offset(16 * s);
    ui::layout(starsImageView).size().equalTo(QSizeF(190 * s, 40 * s));
    // message: 20 in from the card's sides, 16 below the stars
    ui::layout(subtitleLabel).horizontalEdges().equalTo(frameView).inset(20 * s);
    ui::layout(subtitleLabel).top().equalTo(starsImageView).bottom().offset(16 * s);
    // The buttons' placement, and with it the card's bottom, is left to layoutButtonPair, which is
    // given the message as the view to follow. Above that point the chain runs: title 20 from the
    // top, stars 16 below it, message 16 below the stars.
    popupcard::layoutButtonPair(frameView, subtitleLabel, notNowButton, rateButton);
}

void ReviewRequestPopup::setupRx() {
    // One lambda serves both the backdrop and "Not now", so both always reach the same action. It
    // captures this rather than the action, so an action assigned later is the one called.
    auto notNow = [this] {
        if (notNowAction) notNowAction();
    };
    popupcard::onTap(opacityButton, disposeBag, notNow);
    popupcard::onTap(notNowButton, disposeBag, notNow);
    popupcard::onTap(rateButton, disposeBag, [this] {
        if (rateAction) rateAction();
    });
}
