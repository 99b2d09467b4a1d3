#pragma once

#include "Widgets/View.h"

#include <QPointer>

#include <functional>

namespace nav {

class NavigationController;
class TabBarController;

// A screen: a view that fills its container, with the load and appearance calls a phone
// toolkit makes (viewDidLoad once before the first appearance, then viewWillAppear and
// viewDidAppear on every appearance). A screen may present another over its window (a modal),
// which then covers the whole window until dismissed.
class ViewController : public ui::View {
    Q_OBJECT
public:
    explicit ViewController(QWidget* parent = nullptr);

    // Runs viewDidLoad the first time it is asked.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return loaded; }

    // The navigation stack or tab bar this screen sits in (or its container's), if any.
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // Shows `controller` over this screen's window; completion runs when it is in place
    // (at once without animation, after the fade otherwise).
    void present(ViewController* controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this screen presents, or this screen when it is itself presented. The
    // dismissed screen is released unless the completion gives it a new home.
    void dismiss(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return presented; }
    ViewController* presentingViewController() const { return presenting; }

    // Called by containers.
    void beginAppearance(bool animated);
    void endAppearance(bool animated);
    void setNavigationControllerRef(NavigationController* controller);
    void setTabBarControllerRef(TabBarController* controller);

protected:
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}

private:
    bool loaded = false;
    QPointer<ViewController> navigation;  // a NavigationController
    QPointer<ViewController> tabs;        // a TabBarController
    QPointer<ViewController> presented;
    QPointer<ViewController> presenting;
};

// The screen installed as the window's root, and installing one (the old root is released).
ViewController* rootViewController(QWidget* window);
void setRootViewController(QWidget* window, ViewController* controller);
// The window the app treats as its key window (the main window).
QWidget* keyWindow();

}  // namespace nav
