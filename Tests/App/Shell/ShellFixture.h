#pragma once

#include "Models/ErrorModel.h"
#include "Bases/TabbarViewModel.h"
#include "EventLoop.h"
#include "Screenshots.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Foundation/Log.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The app-wide relays back at rest, the console captured, and a phone-sized window.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared managers exist and have read the configuration before a test starts, so
        // that their launch processing (which resets the current model) never lands mid-test.
        TabbarViewModel::shared();
        ASSERT_TRUE(waitUntil([] { return RemoteConfigManagerImpl::shared().didGetConfigPublisher.value(); }, 10000));
        auto& manager = ModelManagerImpl::shared();
        manager.showTabbarPopupPublisher.accept(false);
        manager.hasChatHomePublisher.accept(false);
        // The home tab asks for a review on a real 0.7 s timer after its first appearance. No
        // test here is about that prompt, and on a busy machine it would come up mid-test,
        // dimming the tab bar and taking the keys.
        auto& config = RemoteConfigManagerImpl::shared();
        ratingBefore = config.ratingPublisher.value();
        RatingPopupRCModel noHomeReview = *ratingBefore;
        noHomeReview.home.enable = false;
        config.ratingPublisher.accept(noHomeReview);
        lastAPIError.reset();
        previousSink = oxulog::setSink([this](std::string_view line) { logs.emplace_back(line); });
        window = new ui::Window();
        ui::Screen::shared().setMainWindow(window);
    }
    void TearDown() override {
        delete window.data();
        oxulog::setSink(previousSink);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (ratingBefore) RemoteConfigManagerImpl::shared().ratingPublisher.accept(*ratingBefore);
        if (adsBefore) RemoteConfigManagerImpl::shared().adsConfigPublisher.accept(*adsBefore);
    }

    // Interstitial ads come up on timers of their own as screens appear; a test that is not about
    // them turns them off so that none takes the keys or dims the tab bar mid-test.
    void turnOffInterstitialAds() {
        auto& config = RemoteConfigManagerImpl::shared();
        if (!adsBefore) adsBefore = config.adsConfigPublisher.value();
        AdsConfigModel noAds = *adsBefore;
        noAds.interstital.enable = false;
        config.adsConfigPublisher.accept(noAds);
    }

    bool logged(const std::string& line) const { return std::find(logs.begin(), logs.end(), line) != logs.end(); }

    // Shows the window and lets layout and posted work settle.
    void settle() {
        if (!window->isVisible()) window->show();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            ui::layoutIfNeeded(window);
        }
    }

    // Writes a picture of the window to $OXU_SCREENSHOTS/<name>.png when that is set.
    void screenshot(const QString& name) {
        if (!screenshotsWanted()) return;
        settle();
        processEventsFor(800);  // let springs and fades come to rest
        settle();
        saveScreenshot(window->grab().toImage(), name);
    }

    QPointer<ui::Window> window;
    std::optional<RatingPopupRCModel> ratingBefore;
    std::optional<AdsConfigModel> adsBefore;
    std::vector<std::string> logs;
    oxulog::Sink previousSink;
};
