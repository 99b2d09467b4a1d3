#include "FullScreenAd.h"

#include "AdOverlayView.h"
#include "Dispatch/Schedulers.h"

#include <QApplication>
#include <QWidget>

namespace {
QWidget* hostWindow(QWidget* from) {
    if (from) return from->window();
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isWindow() && !qobject_cast<AdOverlayView*>(widget)) return widget;
    }
    return nullptr;
}
}  // namespace

FullScreenAd::FullScreenAd(AdFormat format, std::string adUnitID, AdCreative creative,
                           AdOutcome::Presentation presentation, Error presentError)
    : adFormat(format),
      unitID(std::move(adUnitID)),
      adCreative(std::move(creative)),
      presentation(presentation),
      presentError(std::move(presentError)) {}

FullScreenAd::~FullScreenAd() {
    if (overlayView) overlayView->deleteLater();
}

void FullScreenAd::setFullScreenContentDelegate(std::weak_ptr<FullScreenContentDelegate> newDelegate) {
    delegate = std::move(newDelegate);
}

// Callbacks go through the main scheduler so that they never run inside the caller's present().
// They keep the ad alive until delivered.
template <class F>
void FullScreenAd::notify(F call) {
    auto self = shared_from_this();
    Schedulers::main()->schedule([self, call] {
        if (auto target = self->delegate.lock()) call(*target, *self);
    });
}

void FullScreenAd::present(QWidget* from) {
    if (state != State::ready) {
        // Our own callbacks must stay one per presentation: a second present of the same ad is
        // reported as a failure of that call only.
        auto self = shared_from_this();
        Schedulers::main()->schedule([self] {
            if (auto target = self->delegate.lock())
                target->didFailToPresentFullScreenContent(*self, Error{"MobileAds", 3, "The ad has already been shown."});
        });
        return;
    }
    state = State::presenting;
    switch (presentation) {
        case AdOutcome::Presentation::fails:
            fail(presentError);
            return;
        case AdOutcome::Presentation::stalls:
            return;
        case AdOutcome::Presentation::shows:
            break;
    }
    QWidget* window = hostWindow(from);
    if (!window) {
        fail(Error{"MobileAds", 4, "There is no window to present the ad in."});
        return;
    }
    notify([](FullScreenContentDelegate& d, FullScreenAd& ad) { d.adWillPresentFullScreenContent(ad); });
    overlayView = new AdOverlayView(adCreative, window);
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    QObject::connect(overlayView, &AdOverlayView::closeRequested, overlayView, [weak] {
        if (auto ad = weak.lock()) ad->close();
    });
    // A window closed under the ad takes the overlay with it: that ends the presentation too.
    QObject::connect(overlayView, &QObject::destroyed, [weak] {
        if (auto ad = weak.lock(); ad && ad->state == State::presenting) ad->finishDismissed();
    });
    overlayView->showOver(window);
    notify([](FullScreenContentDelegate& d, FullScreenAd& ad) { d.adDidRecordImpression(ad); });
}

void FullScreenAd::close() {
    // A stalled presentation has nothing on screen to close.
    if (state != State::presenting || presentation == AdOutcome::Presentation::stalls) return;
    if (overlayView) {
        overlayView->hide();
        overlayView->deleteLater();
    }
    finishDismissed();
}

void FullScreenAd::finishDismissed() {
    state = State::finished;
    overlayView = nullptr;
    notify([](FullScreenContentDelegate& d, FullScreenAd& ad) { d.adDidDismissFullScreenContent(ad); });
}

void FullScreenAd::fail(const Error& error) {
    state = State::finished;
    notify([error](FullScreenContentDelegate& d, FullScreenAd& ad) { d.didFailToPresentFullScreenContent(ad, error); });
}
