#pragma once

#include "TabBar.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>

namespace nav {

// Screens side by side behind a bar of tabs; the selected one fills the space above the bar.
// A tab's screen loads when it is first selected.
class TabBarController : public ViewController {
    Q_OBJECT
public:
    explicit TabBarController(QWidget* parent = nullptr);

    void setViewControllers(const QList<ViewController*>& controllers, const QList<TabBarItem>& items);
    QList<ViewController*> viewControllers() const;
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected; }
    ViewController* selectedViewController() const;

    TabBar* tabBar() const { return bar; }
    void setTabBarHidden(bool hidden);
    bool isTabBarHidden() const { return barHidden; }

protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void layoutSubviews() override;

private:
    TabBar* bar;
    QList<QPointer<ViewController>> tabs;
    int selected = 0;
    bool barHidden = false;
    bool onScreen = false;  // between its own appearance and disappearance
};

}  // namespace nav
