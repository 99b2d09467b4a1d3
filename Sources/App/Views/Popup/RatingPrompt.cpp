/*
 * Decides when the rating popup appears and carries out its three taps, keeping the reply count
 * and the accepted flag in the stored rating record. The constructor hooks its own methods into
 * the popup's action members. countReply reads the configuration relay's current value and the
 * record, and checkRatingPopup shows the popup when countReply says so. Each tap's method rewrites
 * one field of the record and keeps the others.
 */
#include "RatingPrompt.h"

#include "RatingPopup.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "System/ReviewRequester.h"
#include "Widgets/ScreenLeaving.h"
#include "Widgets/Spring.h"

RatingPrompt::RatingPrompt(RatingPopup* popup)
    : RatingPrompt(popup, UserDefaultService::shared(), RemoteConfigManagerImpl::shared().ratingPublisher,
                   ReviewRequester::shared()) {}

RatingPrompt::RatingPrompt(RatingPopup* popup, UserDefaultService& userDefault,
                           rx::BehaviorRelay<RatingPopupRCModel> ratingPublisher, ReviewRequester& reviewRequester)
    : QObject(popup),
      popup(popup),
      userDefault(userDefault),
      ratingPublisher(std::move(ratingPublisher)),
      reviewRequester(reviewRequester) {
    // Without a popup nothing is wired, and checkRatingPopup then never shows anything.
    if (!popup) return;
    auto decline = whileAlive(this, [this] { dismissRatingPopup(); });
    popup->hideRatingAction = decline;
    popup->nothanksAction = decline;
    popup->ratingAction = whileAlive(this, [this] { openReviewPage(); });
}

bool RatingPrompt::countReply(UserDefaultService& userDefault, const RatingPopupRCModel& rating) {
    if (!rating.chat.enable) return false;
    RatingPopConfigModel record = userDefault.ratingConfig();
    if (record.didShow) return false;
    // Only exact equality triggers. With a configured count of 3 and a stored 0, the first two
    // replies store 1 and 2. The third finds 2 + 1 == 3 and returns true without storing, so later
    // replies stay due until a tap changes the record.
    if (rating.chat.count == record.count_chat + 1) return true;
    record.count_chat += 1;
    userDefault.setRatingConfig(record);
    oxulog::line("=====> call " + std::to_string(record.count_chat));
    return false;
}

bool RatingPrompt::checkRatingPopup(const std::function<void()>& beforeShowing) {
    if (!countReply(userDefault, ratingPublisher.value())) return false;
    // Due, but never over a screen on its way out: the count stays, so the next reply shows it.
    if (!popup || ui::isOnLeavingScreen(popup)) return false;
    if (beforeShowing) beforeShowing();
    popup->setHidden(false);
    popup->raise();
    ui::springIn(popup->frameView);
    return true;
}

void RatingPrompt::openReviewPage() {
    reviewRequester.requestReview(whileAlive(this, [this](bool opened) {
        // When nothing opened, the record and the popup stay as they are.
        if (opened) dispatchMainAfter(0.5, this, [this] { markRatingDone(); });
        else if (reviewPageNotOpened) reviewPageNotOpened(reviewRequester.reviewURL());
    }));
}

void RatingPrompt::markRatingDone() {
    if (popup) popup->setHidden(true);
    RatingPopConfigModel record = userDefault.ratingConfig();
    record.didShow = true;
    userDefault.setRatingConfig(record);
}

void RatingPrompt::dismissRatingPopup() {
    if (popup) popup->setHidden(true);
    RatingPopConfigModel record = userDefault.ratingConfig();
    record.count_chat = 0;
    userDefault.setRatingConfig(record);
}
