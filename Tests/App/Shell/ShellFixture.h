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
        lastAPIError.reset();
        previousSink = oxulog::setSink([this](std::string_view line) { logs.emplace_back(line); });
        window = new ui::Window();
        ui::Screen::shared().setMainWindow(window);
    }
    void TearDown() override {
        delete window.data();
        oxulog::setSink(previousSink);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    std::vector<std::string> logs;
    oxulog::Sink previousSink;
};
