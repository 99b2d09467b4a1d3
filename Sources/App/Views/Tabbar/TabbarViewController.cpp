#include "TabbarViewController.h"

#include "Dispatch/Schedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/TabChat/TabChatViewController.h"
#include "Views/TabHome/TabHomeViewController.h"
#include "Views/TabSetting/TabSettingViewController.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QPointer>


nav::ViewController* makeMainTabbar() { return new TabbarViewController(); }

TabbarViewController::TabbarViewController(QWidget* parent)
    : nav::TabBarController(parent), viewModel(TabbarViewModel::shared()) {}

nav::ViewController* TabbarViewController::homeTab() {
    if (!home) home = new TabHomeViewController();
    return home;
}

nav::ViewController* TabbarViewController::chatTab() {
    if (!chat) chat = new TabChatViewController();
    return chat;
}

nav::ViewController* TabbarViewController::settingTab() {
    if (!setting) setting = new TabSettingViewController();
    return setting;
}

void TabbarViewController::viewDidLoad() {
    nav::TabBarController::viewDidLoad();
    setupTabbar();
    setupViews();
    setupRx();
}

void TabbarViewController::setupTabbar() {
    tabBar()->setTintColor(AppColor::primaryText);
    tabBar()->setBackgroundColor(AppColor::screenBackground);
    tabBar()->setUnselectedItemTintColor(AppColor::placeholder);
    tabBar()->setTitleFont(appFont(10, FontWeight::bold));

    using Image = nav::TabBarItem::Image;
    const Image homeImage{QStringLiteral("tabbar_home"), false};
    const QList<nav::TabBarItem> items{
        {QStringLiteral("AI"), homeImage, homeImage},
        {QStringLiteral("Chat"), Image{QStringLiteral("text.bubble"), true},
         Image{QStringLiteral("text.bubble.fill"), true}},
        {QStringLiteral("Settings"), Image{QStringLiteral("gearshape"), true},
         Image{QStringLiteral("gearshape.fill"), true}},
    };
    setViewControllers({homeTab(), chatTab(), settingTab()}, items);
}

void TabbarViewController::setupViews() {
    bottomLineView->setBackgroundColor(AppColor::surface);
    backgroundPopupView->setBackgroundColor(QColor(0, 0, 0, 204));
    ui::addSubview(tabBar(), bottomLineView);
    ui::addSubview(tabBar(), backgroundPopupView);
    ui::layout(backgroundPopupView).edges().equalTo(tabBar());
    ui::layout(bottomLineView).top().equalTo(tabBar());
    ui::layout(bottomLineView).horizontalEdges().equalTo(tabBar());
    ui::layout(bottomLineView).height().equalTo(1 * designScale());
}

void TabbarViewController::setupRx() {
    QPointer<TabbarViewController> guard(this);
    viewModel.modelManager.showTabbarPopupPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe([guard](bool shown) {
            if (guard) guard->backgroundPopupView->setHidden(!shown);
        })
        .disposedBy(disposeBag);
}
