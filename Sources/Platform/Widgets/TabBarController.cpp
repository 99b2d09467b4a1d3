/*
 * Two widgets work together: TabBar makes one Button per TabBarItem and reports taps by index, and
 * TabBarController owns the tab controllers, stacks them above the bar and switches which one
 * shows. A switch calls the old and new tab's appearance methods only while the controller is
 * itself on screen; otherwise the controller's own appearance methods, forwarded to the selected
 * tab, bring it in. Focus inside a tab is remembered when it hides and given back when it is
 * chosen again. A dimming view covers exactly the bar's rectangle and is raised after every switch
 * so it stays on top.
 */
#include "TabBarController.h"

#include "Button.h"
#include "FocusDrop.h"
#include "LayerFocus.h"

#include <algorithm>
#include "IconRegistry.h"

namespace ui {

TabBar::TabBar(QWidget* parent) : View(parent) {}

void TabBar::setItems(const std::vector<TabBarItem>& items) {
    // The old buttons are deleted on a later event-loop turn; the list is emptied now so refresh
    // and layout see only the new ones.
    for (Button* b : buttons) b->deleteLater();
    buttons.clear();
    tabItems = items;
    for (int i = 0; i < int(items.size()); ++i) {
        auto* button = new Button(this);
        button->setImageAboveTitle(true);
        button->setImageTitleSpacing(3);
        button->show();
        // Each button captures its own position, so a tap reports the item index.
        connect(button, &Button::clicked, this, [this, i] { Q_EMIT itemTapped(i); });
        buttons.push_back(button);
    }
    refresh();
    layoutSubviews();
}

void TabBar::setSelectedIndex(int index) {
    // No range check: an index matching no item leaves every button unselected.
    selected = index;
    refresh();
}

void TabBar::setTintColor(const QColor& color) {
    tint = color;
    refresh();
}

void TabBar::setUnselectedItemTintColor(const QColor& color) {
    unselectedTint = color;
    refresh();
}

void TabBar::setTitleFont(const QFont& font) {
    titleFont = font;
    refresh();
}

Button* TabBar::itemButton(int index) const { return index >= 0 && index < int(buttons.size()) ? buttons[index] : nullptr; }

void TabBar::refresh() {
    for (int i = 0; i < int(buttons.size()); ++i) {
        const TabBarItem& item = tabItems[i];
        const bool on = i == selected;
        Button* button = buttons[i];
        // The selected image is used only while the item is on and has one; otherwise the plain
        // image shows.
        const QString image = on && !item.selectedImage.isEmpty() ? item.selectedImage : item.image;
        if (item.imageIsSymbol) button->setSymbol(image, 24, SymbolWeight::medium);
        else button->setImageNamed(image, QSizeF(26, 26), true);
        button->setTintColor(on ? tint : unselectedTint);
        button->setTitle(item.title);
        button->setTitleColor(on ? tint : unselectedTint);
        button->setSelected(on);
        // A default font counts as no font set, and the buttons keep their own.
        if (titleFont != QFont()) button->setTitleFont(titleFont);
    }
    update();
}

void TabBar::layoutSubviews() {
    if (buttons.empty()) return;
    // The items share the width, but on a wide window they stay together in the middle.
    const double w = std::min(double(width()) / buttons.size(), double(maximumItemWidth));
    const double start = (width() - w * buttons.size()) / 2;
    for (int i = 0; i < int(buttons.size()); ++i) {
        Button* button = buttons[i];
        button->setGeometry(QRectF(start + i * w, 0, w, barHeight).toRect());
    }
}

// The bar and dimming view are children of the controller, so they are deleted with it.
TabBarController::TabBarController(QWidget* parent) : ViewController(parent), bar(new TabBar(this)), dimming(new View(this)) {
    dimming->setBackgroundColor(QColor(0, 0, 0, 204));
    dimming->hide();
    connect(bar, &TabBar::itemTapped, this, [this](int index) {
        // No tab changes under a layer that holds the keys (a popup, a sheet, an ad).
        if (isLayerShown(window())) return;
        setSelectedIndex(index);
        Q_EMIT didSelect(index);
    });
}

void TabBarController::setViewControllers(const std::vector<ViewController*>& controllers) {
    for (ViewController* old : tabs)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) old->deleteLater();
    tabs = controllers;
    std::vector<TabBarItem> items;
    for (ViewController* tab : tabs) {
        tab->setParent(this);
        tab->hide();
        items.push_back(tab->tabBarItem);
    }
    bar->setItems(items);
    // Resetting to -1 keeps setSelectedIndex(0) from being skipped as unchanged; with an empty
    // list it does nothing and the index stays -1.
    selected = -1;
    setSelectedIndex(0);
    layoutSubviews();
}

ViewController* TabBarController::selectedViewController() const {
    return selected >= 0 && selected < int(tabs.size()) ? tabs[selected] : nullptr;
}

void TabBarController::setSelectedIndex(int index) {
    // An index out of range or equal to the current one is ignored, so a tap on the selected tab
    // changes nothing.
    if (index < 0 || index >= int(tabs.size()) || index == selected) return;
    ViewController* old = selectedViewController();
    ViewController* now = tabs[index];
    // A tab appears when chosen on a controller that is on screen; otherwise the controller's
    // own appearance brings it in (so the first tab appears once).
    const bool live = isOnScreen();
    if (old && live) old->beginDisappearance(false);
    if (live) now->beginAppearance(false);
    if (old) {
        focusWhenAway.remember(old);
        // Focus inside the old tab is remembered and then dropped before it hides.
        dropFocusWithin(old);
        old->hide();
    }
    // The will-methods run before the swap and the did-methods only after the new tab is shown and
    // laid out.
    selected = index;
    now->show();
    bar->setSelectedIndex(index);
    // Raising keeps the order tabs, then bar, then dimming on top.
    bar->raise();
    dimming->raise();
    layoutSubviews();
    if (old && live) old->endDisappearance(false);
    if (live) now->endAppearance(false);
    // Focus comes back only after the new tab has finished appearing.
    focusWhenAway.restore(now);
}

void TabBarController::viewWillAppear(bool animated) {
    if (auto* tab = selectedViewController()) tab->beginAppearance(animated);
}

void TabBarController::viewDidAppear(bool animated) {
    if (auto* tab = selectedViewController()) tab->endAppearance(animated);
}

void TabBarController::viewWillDisappear(bool animated) {
    if (auto* tab = selectedViewController()) tab->beginDisappearance(animated);
}

void TabBarController::viewDidDisappear(bool animated) {
    if (auto* tab = selectedViewController()) tab->endDisappearance(animated);
}

void TabBarController::setTabBarHidden(bool hidden) {
    barHidden = hidden;
    bar->setHidden(hidden);
    layoutSubviews();
}

void TabBarController::setDimmed(bool dimmed) {
    dimming->setVisible(dimmed);
    dimming->raise();
}

void TabBarController::layoutSubviews() {
    // A hidden bar sits just below the bottom edge, and the tabs take the full height.
    const int barTop = barHidden ? height() : height() - TabBar::barHeight;
    for (ViewController* tab : tabs) tab->setGeometry(0, 0, width(), barTop);
    bar->setGeometry(0, barTop, width(), TabBar::barHeight);
    // The dimming view follows the bar's rectangle, including when the bar is hidden.
    dimming->setGeometry(bar->geometry());
}

}  // namespace ui
