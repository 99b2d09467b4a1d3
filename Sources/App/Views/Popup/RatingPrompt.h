#pragma once

#include "Models/RatingPopupRCModel.h"
#include "Reactive/Rx.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class RatingPopup;
class ReviewRequester;
class UserDefaultService;

// The conversation screen's side of the rating popup: the rule it runs after every successful
// reply, and what the popup's three taps do. It wires the popup's actions when made and lives
// as long as the popup (it is the popup's child).
//
// The rule reads the configured "rating_configs" chat entry and the stored "ratingConfig"
// record: with the entry enabled and the popup never accepted, the reply that brings the count
// to the configured number shows the popup (the count stays); every other reply is counted.
// Declining (or tapping the backdrop) hides it and starts counting again from 0; accepting opens
// the store's write-review page and, once that opened, hides it for good 0.5 s later. A page
// that did not open is reported to the screen, which tells the user.
class RatingPrompt : public QObject {
    Q_OBJECT
public:
    // The shared settings store, configuration and review requester.
    explicit RatingPrompt(RatingPopup* popup);
    RatingPrompt(RatingPopup* popup, UserDefaultService& userDefault, rx::BehaviorRelay<RatingPopupRCModel> ratingPublisher,
                 ReviewRequester& reviewRequester);

    // The rule alone: true when the popup is due now (the count unchanged); otherwise the reply
    // is counted, stored and printed ("=====> call " and the new count), and false comes back.
    static bool countReply(UserDefaultService& userDefault, const RatingPopupRCModel& rating);

    // After each successful reply. When the popup is due, beforeShowing runs first (the screen
    // takes the keyboard away), then the popup shows with its card springing in; on a screen that
    // is leaving it stays hidden and stays due. Returns whether it showed.
    bool checkRatingPopup(const std::function<void()>& beforeShowing = {});
    // "OK, sure".
    void openReviewPage();
    // 0.5 s after the review page opened: hidden, and never shown again.
    void markRatingDone();
    // "No, thanks" or a tap on the backdrop.
    void dismissRatingPopup();

    // Told, with the page's address, when "OK, sure" opened nothing.
    std::function<void(const QUrl& page)> reviewPageNotOpened;

private:
    QPointer<RatingPopup> popup;
    UserDefaultService& userDefault;
    rx::BehaviorRelay<RatingPopupRCModel> ratingPublisher;
    ReviewRequester& reviewRequester;
};
