#pragma once

#include "Bases/TabbarViewModel.h"
#include "Navigation/TabBarController.h"
#include "Reactive/Rx.h"
#include "Widgets/View.h"

// The main screen: the "AI", "Chat" and "Settings" tabs, and a dimming layer over the bar while
// a shared popup is open on any screen.
class TabbarViewController : public nav::TabBarController {
    Q_OBJECT
public:
    explicit TabbarViewController(QWidget* parent = nullptr);

    ui::Lazy<ui::View> bottomLineView{tabBar()};
    ui::Lazy<ui::View> backgroundPopupView{tabBar()};
    TabbarViewModel& viewModel;
    rx::DisposeBag disposeBag;

    nav::ViewController* homeTab();
    nav::ViewController* chatTab();
    nav::ViewController* settingTab();

    void setupTabbar();
    void setupViews();
    void setupRx();

protected:
    void viewDidLoad() override;

private:
    nav::ViewController* home = nullptr;
    nav::ViewController* chat = nullptr;
    nav::ViewController* setting = nullptr;
};
