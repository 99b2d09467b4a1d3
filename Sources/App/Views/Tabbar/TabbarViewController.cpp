/*
 * Builds the main tab screen with three tabs, each created lazily on first request. It styles the
 * bar and draws a one-point line along the bar's top. viewDidLoad runs tab setup, views and
 * subscriptions in that order. The shared view model's popup publisher dims the bar on the main
 * thread. Each appearance hands the current chat-history problem to ChatHistoryNotice, and a toast
 * shows only for a problem not yet told.
 */
#include "TabbarViewController.h"

#include "ChatHistoryNotice.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/TabChat/TabChatViewController.h"
#include "Views/TabHome/TabHomeViewController.h"
#include "Views/TabSetting/TabSettingViewController.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Toast.h"

// Each call returns a new TabbarViewController.
ui::ViewController* makeMainTabbar() { return new TabbarViewController(); }

TabbarViewController::TabbarViewController(QWidget* parent)
    : ui::TabBarController(parent), viewModel(TabbarViewModel::shared()) {}

ui::ViewController* TabbarViewController::homeTab() {
    // The tab is created on the first call and reused afterwards, so every later call returns the
    // same instance.
    if (!home) {
        home = new TabHomeViewController();
        home->tabBarItem = {QStringLiteral("AI"), QStringLiteral("tabbar_home"), QStringLiteral("tabbar_home"), false};
    }
    return home;
}

ui::ViewController* TabbarViewController::chatTab() {
    if (!chat) {
        chat = new TabChatViewController();
        chat->tabBarItem = {QStringLiteral("Chat"), QStringLiteral("text.bubble"), QStringLiteral("text.bubble.fill"), true};
    }
    return chat;
}

ui::ViewController* TabbarViewController::settingTab() {
    if (!setting) {
        setting = new TabSettingViewController();
        setting->tabBarItem = {QStringLiteral("Settings"), QStringLiteral("gearshape"), QStringLiteral("gearshape.fill"), true};
    }
    return setting;
}

void TabbarViewController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    setupTabbar();
    setupViews();
    setupRx();
}

void TabbarViewController::viewDidAppear(bool animated) {
    ui::TabBarController::viewDidAppear(animated);
    // The problem is checked on every appearance, but untold returns text only the first time, so
    // the toast shows at most once per problem per run.
    if (auto notice = ChatHistoryNotice::untold(viewModel.modelManager.chatHistoryProblem()))
        ui::Toast::showUntilSeen(this, *notice, ChatHistoryNotice::duration);
}

void TabbarViewController::setupTabbar() {
    tabBar()->setTintColor(AppColor::primaryText);
    tabBar()->setBackgroundColor(AppColor::screenBackground);
    tabBar()->setUnselectedItemTintColor(AppColor::placeholder);
    tabBar()->setTitleFont(appFont(10, FontWeight::bold));
    // The lazy getters create the tabs here, in display order: AI, Chat, Settings.
    setViewControllers({homeTab(), chatTab(), settingTab()});
}

void TabbarViewController::setupViews() {
    bottomLineView->setBackgroundColor(AppColor::surface);
    ui::addSubview(tabBar(), bottomLineView);
    // The line sits on the bar's top edge across its full width and is one scaled point tall.
    ui::layout(bottomLineView).top().equalTo(tabBar());
    ui::layout(bottomLineView).horizontalEdges().equalTo(tabBar());
    ui::layout(bottomLineView).height().equalTo(1 * designScale());
}

void TabbarViewController::setupRx() {
    // Values are delivered on the main thread because setDimmed changes the UI. The subscription
    // is added to disposeBag.
    viewModel.modelManager.showTabbarPopupPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](bool shown) {
            setDimmed(shown);
        }))
        .disposedBy(disposeBag);
}
