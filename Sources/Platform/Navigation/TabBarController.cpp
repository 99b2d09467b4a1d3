/*
 * Holds a list of child screens plus a TabBar pinned to the bottom, and shows exactly one child at
 * a time. A tap on the bar and setSelectedIndex take the same path: validate, update the bar, lay
 * out, show the new child, then hide the old one. Appearance calls reach a newly chosen child only
 * while this controller is on screen. Children are held through QPointer, so deleted ones drop out
 * of viewControllers().
 */
#include "TabBarController.h"

#include "Widgets/Screen.h"

namespace nav {

TabBarController::TabBarController(QWidget* parent) : ViewController(parent), bar(new TabBar(this)) {
    // Taps go through setSelectedIndex, which range-checks the index and updates the bar's
    // drawing.
    bar->didSelect = [this](int index) { setSelectedIndex(index); };
}

QList<ViewController*> TabBarController::viewControllers() const {
    QList<ViewController*> list;
    for (const auto& vc : tabs)
        if (vc) list.append(vc.data());
    return list;
}

void TabBarController::setViewControllers(const QList<ViewController*>& controllers, const QList<TabBarItem>& items) {
    // Old children absent from the new list are deleted later. Those kept are simply reparented
    // again below.
    for (auto* old : viewControllers())
        if (!controllers.contains(old)) old->deleteLater();
    tabs.clear();
    for (auto* vc : controllers) {
        vc->setParent(this);
        vc->setTabBarControllerRef(this);
        vc->hide();
        tabs.append(vc);
    }
    bar->setItems(items);
    bar->raise();
    // Resetting to -1 stops setSelectedIndex(0) from returning early as "already selected", so the
    // first tab is always shown. With an empty list, index 0 is out of range and selected stays
    // -1.
    selected = -1;
    setSelectedIndex(0);
}

ViewController* TabBarController::selectedViewController() const {
    return selected >= 0 && selected < tabs.size() ? tabs[selected].data() : nullptr;
}

void TabBarController::setSelectedIndex(int index) {
    // Choosing the tab that is already selected is a no-op.
    if (index < 0 || index >= tabs.size() || index == selected) return;
    ViewController* previous = selectedViewController();
    selected = index;
    bar->setSelectedIndex(index);
    ViewController* current = selectedViewController();
    if (!current) return;
    layoutSubviews();
    // A tab appears when it is chosen on a tab bar that is itself on screen; the first one
    // appears with the tab bar.
    if (onScreen) current->beginAppearance(false);
    current->show();
    // Keeps the bar stacked above the child just shown.
    bar->raise();
    if (previous) previous->hide();
    if (onScreen) current->endAppearance(false);
}

void TabBarController::setTabBarHidden(bool hidden) {
    barHidden = hidden;
    bar->setHidden(hidden);
    layoutSubviews();
}

void TabBarController::viewWillAppear(bool animated) {
    onScreen = true;
    if (auto* current = selectedViewController()) current->beginAppearance(animated);
}

void TabBarController::viewDidAppear(bool animated) {
    if (auto* current = selectedViewController()) current->endAppearance(animated);
}

void TabBarController::layoutSubviews() {
    // Rounded design-scale height, so scale 1.5 gives 117 pixels.
    const int barHeight = int(std::lround(TabBar::preferredHeight(ui::Screen::shared().designScale())));
    bar->setGeometry(0, height() - barHeight, width(), barHeight);
    // With the bar hidden, children take the full height.
    const int contentHeight = barHidden ? height() : height() - barHeight;
    for (auto* vc : viewControllers()) vc->setGeometry(0, 0, width(), contentHeight);
}

}  // namespace nav
