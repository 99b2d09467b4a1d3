#pragma once

#include "EventLoop.h"
#include "Screenshots.h"

#include "Bases/TabbarViewModel.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "System/URLOpener.h"
#include "Views/TabSetting/TabSettingViewController.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

// A phone-sized window whose navigation stack starts at a settings tab, with the addresses the
// app hands to the desktop recorded instead of opened.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared managers have read the configuration before a test starts, so their launch
        // processing never lands mid-test.
        TabbarViewModel::shared();
        ASSERT_TRUE(waitUntil([] { return RemoteConfigManagerImpl::shared().didGetConfigPublisher.value(); }, 10000));
        ModelManagerImpl::shared().showTabbarPopupPublisher.accept(false);
        ModelManagerImpl::shared().setVoiceConfig(UserDefaultService::defaultVoiceConfig());
        URLOpener::shared().setHandler([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        window = new ui::Window();
        ui::Screen::shared().setMainWindow(window);
    }
    void TearDown() override {
        URLOpener::shared().setHandler(nullptr);
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The settings tab as the root of a navigation stack; `prepare` runs before it loads.
    TabSettingViewController* showSettings(const std::function<void(TabSettingViewController*)>& prepare = {}) {
        auto* screen = new TabSettingViewController();
        if (prepare) prepare(screen);
        navigation = new ui::NavigationController(screen);
        ui::setRootViewController(window, navigation);
        settle();
        return screen;
    }

    // Shows the window and lets layout and posted work settle.
    void settle() {
        if (!window->isVisible()) window->show();
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            ui::layoutIfNeeded(window);
        }
    }

    static void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    void screenshot(const QString& name) {
        if (!screenshotsWanted()) return;
        settle();
        processEventsFor(700);  // let slides and fades come to rest
        settle();
        saveScreenshot(window->grab().toImage(), name);
    }

    QPointer<ui::Window> window;
    QPointer<ui::NavigationController> navigation;
    std::vector<QUrl> opened;
};
