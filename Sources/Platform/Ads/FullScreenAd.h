#pragma once

#include "AdCreative.h"
#include "AdOutcome.h"
#include "FullScreenContentDelegate.h"

#include <QPointer>

#include <memory>
#include <string>


#include "AdOverlayView.h"

enum class AdFormat { appOpen, interstitial };

// A loaded full-screen ad. It presents itself once, as an overlay covering a top-level window,
// and reports the presentation to its delegate on the main scheduler: will-present at once,
// then impression, then dismissed when the user closes it; or failed-to-present instead.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    FullScreenAd(AdFormat format, std::string adUnitID, AdCreative creative, AdOutcome::Presentation presentation,
                 Error presentError);
    virtual ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    AdFormat format() const { return adFormat; }
    const std::string& adUnitID() const { return unitID; }
    const AdCreative& creative() const { return adCreative; }

    // Held weakly: a delegate that is gone hears nothing.
    void setFullScreenContentDelegate(std::weak_ptr<FullScreenContentDelegate> delegate);

    // Presents over the window of `from`; without it, over the active (or first visible)
    // top-level window. An ad presents at most once; later calls fail to present.
    void present(QWidget* from = nullptr);

    // What the close button does: ends the presentation as dismissed.
    void close();

    bool isPresenting() const { return state == State::presenting; }
    // The overlay while it is on screen (tests look at it and click its button).
    AdOverlayView* overlay() const { return overlayView.data(); }

private:
    enum class State { ready, presenting, finished };

    void fail(const Error& error);
    void finishDismissed();
    template <class F>
    void notify(F call);

    AdFormat adFormat;
    std::string unitID;
    AdCreative adCreative;
    AdOutcome::Presentation presentation;
    Error presentError;
    std::weak_ptr<FullScreenContentDelegate> delegate;
    State state = State::ready;
    QPointer<AdOverlayView> overlayView;
};

class AppOpenAd : public FullScreenAd {
public:
    using FullScreenAd::FullScreenAd;
};

class InterstitialAd : public FullScreenAd {
public:
    using FullScreenAd::FullScreenAd;
};
