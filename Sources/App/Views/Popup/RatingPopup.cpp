/*
 * Builds the rating popup in three steps that the constructor runs once. setupViews styles each
 * view, and setupLayout adds the views to the popup or the card and constrains them. setupRx turns
 * each button's tap into a call of one of the three std::function members. The popup reads those
 * members only when a tap arrives, so a host may assign them after construction. The card's height
 * comes from the chain of vertical constraints, not from a fixed value.
 */
#include "RatingPopup.h"

#include "PopupCard.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/Layout/ConstraintLayout.h"

RatingPopup::RatingPopup(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
    setupRx();
}

void RatingPopup::setupViews() {
    const double s = designScale();
    // The backdrop is black at an alpha of 204 out of 255, so the screen beneath stays faintly
    // visible.
    opacityButton->setBackgroundColor(QColor(0, 0, 0, int(0.8 * 255)));
    frameView->setBackgroundColor(AppColor::popupBackground);
    frameView->setCornerRadius(25 * s);
    frameView->setClipsToBounds(true);

    iconImageView->setImageNamed(QStringLiteral("rating_stars"));
    iconImageView->setContentMode(ui::ContentMode::aspectFit);

    thankLabel->setText(QStringLiteral("Help Us Grow"));
    thankLabel->setTextColor(AppColor::primaryText);
    thankLabel->setFont(appFont(20, FontWeight::bold));

    desLabel->setText(QStringLiteral("Show your love by giving us\na review on the Appstore"));
    desLabel->setTextColor(AppColor::primaryText);
    desLabel->setFont(appFont(14, FontWeight::regular));
    desLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    desLabel->setNumberOfLines(2);

    confirmButton->setAttributedTitle(ui::AttributedString(
        QStringLiteral("OK, sure"), {.font = appFont(18, FontWeight::bold), .color = AppColor::popupBackground, .underline = false, .kerning = std::nullopt}));
    confirmButton->setBackgroundColor(AppColor::accent);
    confirmButton->setCornerRadius(25 * s);
    confirmButton->setClipsToBounds(true);

    nothanksButton->setAttributedTitle(ui::AttributedString(
        QStringLiteral("No, thanks"),
        {.font = appFont(14, FontWeight::regular), .color = AppColor::placeholder, .underline = true, .kerning = std::nullopt}));
}

void RatingPopup::setupLayout() {
    // Every view is added before any constraint names it. The backdrop goes in first, so the card
    // is stacked above it.
    ui::addSubview(this, opacityButton);
    popupcard::closeOnEscape(this, opacityButton);
    // The store opens only when asked: a Return meant for the message bar lands on "No, thanks".
    ui::holdFocusWhileShown(this, [this] { return nothanksButton.get(); });
    ui::addSubview(this, frameView);
    ui::addSubview(frameView, iconImageView);
    ui::addSubview(frameView, thankLabel);
    ui::addSubview(frameView, desLabel);
    ui::addSubview(frameView, confirmButton);
    ui::addSubview(frameView, nothanksButton);

    const double s = designScale();
    // backdrop: the whole popup
    ui::layout(opacityButton).edges().equalTo(this);
    // card: 46 in from either side, centred vertically, as high as its content
    popupcard::layoutCardWidth(this, frameView, 46 * s);
    ui::layout(frameView).centerY().equalTo(this);
    // title: centred, 20 from the card's top
    ui::layout(thankLabel).centerX().equalTo(frameView);
    ui::layout(thankLabel).top().equalTo(frameView).top().offset(20 * s);
    // stars: centred, 20 below the title, 190 × 40
    ui::layout(iconImageView).centerX().equalTo(frameView);
    ui::layout(iconImageView).top().equalTo(thankLabel).bottom().offset(20 * s);
    ui::layout(iconImageView).size().equalTo(QSizeF(190 * s, 40 * s));
    // description: the card's width, 20 below the stars
    ui::layout(desLabel).horizontalEdges().equalTo(frameView);
    ui::layout(desLabel).top().equalTo(iconImageView).bottom().offset(20 * s);
    // OK, sure: 35 in, 20 below the description, 50 high
    ui::layout(confirmButton).horizontalEdges().equalTo(frameView).inset(35 * s);
    ui::layout(confirmButton).top().equalTo(desLabel).bottom().offset(20 * s);
    ui::layout(confirmButton).height().equalTo(50 * s);
    // No, thanks: centred, 15 below, 20 above the card's bottom, 18 high
    ui::layout(nothanksButton).centerX().equalTo(frameView);
    ui::layout(nothanksButton).top().equalTo(confirmButton).bottom().offset(15 * s);
    // The offset is negative because it is measured up from the card's bottom. This closes the
    // vertical chain: at a scale of 1 the card is 223 points of gaps and fixed heights, plus the
    // title's and the description's heights.
    ui::layout(nothanksButton).bottom().equalTo(frameView).bottom().offset(-20 * s);
    ui::layout(nothanksButton).height().equalTo(18 * s);
}

void RatingPopup::setupRx() {
    // Each entry pairs a button with a pointer to the member that should run, so the member is
    // looked up when the tap fires rather than read now.
    const std::pair<ui::Button*, std::function<void()> RatingPopup::*> taps[] = {
        {opacityButton, &RatingPopup::hideRatingAction},
        {confirmButton, &RatingPopup::ratingAction},
        {nothanksButton, &RatingPopup::nothanksAction},
    };
    for (auto [button, action] : taps) {
        ui::throttledTap(button).observeOn(Schedulers::main()).subscribe(whileAlive(this, [this, action](const Unit&) {
            // An action the host never set is empty, and the tap is then ignored.
            if (this->*action) (this->*action)();
        })).disposedBy(disposeBag);
    }
}
