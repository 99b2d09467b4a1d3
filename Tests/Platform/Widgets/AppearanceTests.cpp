/*
 * Checks when screens inside navigation and tab containers get their load and appearance calls,
 * and how hiding the tab bar changes the tab's height. Tracked logs each call it receives as one
 * of four words. Each test compares those logs with the sequence expected after every step.
 */
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"
#include "Widgets/TabBarController.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {
// Records its load and appearance calls.
struct Tracked : ui::ViewController {
    // Calls in the order they arrived. They are compared whole against Events lists made of the
    // four words below.
    std::vector<QString> events;
    void viewDidLoad() override { events.push_back(QStringLiteral("load")); }
    void viewWillAppear(bool) override { events.push_back(QStringLiteral("will")); }
    void viewDidAppear(bool) override { events.push_back(QStringLiteral("did")); }
    void viewDidDisappear(bool) override { events.push_back(QStringLiteral("gone")); }
};

using Events = std::vector<QString>;
const QString load = QStringLiteral("load"), will = QStringLiteral("will"), did = QStringLiteral("did"),
              gone = QStringLiteral("gone");
}  // namespace

// Screens put into containers before the containers are on screen load and appear once, when
// the container becomes the window's root; afterwards changes appear at once.
TEST(Appearance, ScreensLoadOnceAndAppearOnlyWhileTheirContainerIsOnScreen) {
    ui::Window window;
    auto* root = new Tracked;
    auto* pushedEarly = new Tracked;
    auto* nav = new ui::NavigationController(root);
    // Pushed without animation while the stack has no window yet.
    nav->pushViewController(pushedEarly, false);
    EXPECT_TRUE(root->events.empty());
    EXPECT_TRUE(pushedEarly->events.empty());
    EXPECT_FALSE(pushedEarly->isViewLoaded());

    auto* tabs = new ui::TabBarController;
    auto* first = new Tracked;
    auto* second = new Tracked;
    tabs->setViewControllers({first, second});
    EXPECT_TRUE(first->events.empty());

    // Becoming the window's root is what loads anything, and only the top of the stack,
    // pushedEarly, loads and appears.
    ui::setRootViewController(&window, nav);
    EXPECT_EQ(ui::rootViewController(&window), nav);
    EXPECT_TRUE(root->events.empty());  // under the top, never shown
    EXPECT_EQ(pushedEarly->events, (Events{load, will, did}));

    // Covering pushedEarly gives it gone. Of the tabs, only the selected first one loads, so
    // second stays empty.
    nav->pushViewController(tabs, false);
    EXPECT_EQ(pushedEarly->events, (Events{load, will, did, gone}));
    EXPECT_EQ(first->events, (Events{load, will, did}));
    EXPECT_TRUE(second->events.empty());
    // Going to 1 and back loads second once. First only disappears and reappears, ending at six
    // entries.
    tabs->setSelectedIndex(1);
    tabs->setSelectedIndex(0);
    EXPECT_EQ(first->events, (Events{load, will, did, gone, will, did}));
    EXPECT_EQ(second->events, (Events{load, will, did, gone}));

    // Setting the same root again changes nothing.
    ui::setRootViewController(&window, nav);
    EXPECT_EQ(first->events.size(), 6u);
}

TEST(Appearance, AHiddenTabBarGivesTheTabTheWholeHeight) {
    ui::Window window;
    window.show();
    auto* tabs = new ui::TabBarController;
    auto* tab = new Tracked;
    tabs->setViewControllers({tab});
    ui::setRootViewController(&window, tabs);
    // Lets the window lay out before any height is read.
    QCoreApplication::processEvents();
    const int full = tabs->height();
    ASSERT_GT(full, ui::TabBar::barHeight);
    EXPECT_EQ(tab->height(), full - ui::TabBar::barHeight);
    // Takes effect without processing events.
    tabs->setTabBarHidden(true);
    EXPECT_EQ(tab->height(), full);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    tabs->setTabBarHidden(false);
    EXPECT_EQ(tab->height(), full - ui::TabBar::barHeight);
}
