#pragma once

#include "Bases/TabbarViewModel.h"
#include "Reactive/Rx.h"
#include "Widgets/TabBarController.h"
#include "Widgets/View.h"

// The main screen: the "AI", "Chat" and "Settings" tabs, and the bar dimmed while a shared popup
// is open on any screen. When it appears it tells, once, of a chat history that was kept aside,
// is from a newer version or is locked by another program (ChatHistoryNotice).
class TabbarViewController : public ui::TabBarController {
    Q_OBJECT
public:
    explicit TabbarViewController(QWidget* parent = nullptr);

    ui::Lazy<ui::View> bottomLineView{tabBar()};
    TabbarViewModel& viewModel;
    rx::DisposeBag disposeBag;

    ui::ViewController* homeTab();
    ui::ViewController* chatTab();
    ui::ViewController* settingTab();

    void setupTabbar();
    void setupViews();
    void setupRx();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    ui::ViewController* home = nullptr;
    ui::ViewController* chat = nullptr;
    ui::ViewController* setting = nullptr;
};
