#include "ViewController.h"

#include "NavigationController.h"
#include "Presentation.h"
#include "Screen.h"
#include "TabBarController.h"

#include <QApplication>

namespace ui {

ViewController::ViewController(QWidget* parent) : View(parent) {}

void ViewController::loadViewIfNeeded() {
    if (loaded) return;
    loaded = true;
    viewDidLoad();
}

void ViewController::beginAppearance(bool animated) {
    loadViewIfNeeded();
    onScreen = true;
    viewWillAppear(animated);
}

void ViewController::endAppearance(bool animated) { viewDidAppear(animated); }

void ViewController::beginDisappearance(bool animated) { viewWillDisappear(animated); }

void ViewController::endDisappearance(bool animated) {
    onScreen = false;
    viewDidDisappear(animated);
}

NavigationController* ViewController::navigationController() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* nav = qobject_cast<NavigationController*>(w)) return nav;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<TabBarController*>(w)) return tabs;
    return nullptr;
}

void ViewController::present(ViewController* controller, bool animated, std::function<void()> completion) {
    Presentation::present(this, controller, animated, std::move(completion));
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    ViewController* target = presented ? presented.data() : this;
    Presentation::dismiss(target, animated, std::move(completion));
}

ViewController* rootViewController(QWidget* window) {
    auto* w = qobject_cast<Window*>(window);
    return w ? qobject_cast<ViewController*>(w->rootView()) : nullptr;
}

void setRootViewController(QWidget* window, ViewController* controller) {
    if (auto* w = qobject_cast<Window*>(window); w && controller) w->setRootView(controller);
}

QWidget* keyWindow() {
    if (QWidget* main = Screen::shared().mainWindow()) return main;
    return QApplication::activeWindow();
}

void setHeroId(QWidget* view, const QString& id) { view->setProperty("ui.heroId", id); }
QString heroId(const QWidget* view) { return view->property("ui.heroId").toString(); }

}  // namespace ui
