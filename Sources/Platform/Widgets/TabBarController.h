#pragma once

#include "FocusMemory.h"
#include "ViewController.h"

#include <vector>

namespace ui {

class Button;

// The bar of a tab controller: one item (icon over title) per tab, tinted by selection.
class TabBar : public View {
    Q_OBJECT
public:
    explicit TabBar(QWidget* parent = nullptr);

    void setItems(const std::vector<TabBarItem>& items);
    const std::vector<TabBarItem>& items() const { return tabItems; }
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected; }
    void setTintColor(const QColor& color);
    void setUnselectedItemTintColor(const QColor& color);
    void setTitleFont(const QFont& font);
    Button* itemButton(int index) const;
    int itemCount() const { return int(buttons.size()); }

    static constexpr int barHeight = 58;
    static constexpr int maximumItemWidth = 180;

Q_SIGNALS:
    void itemTapped(int index);

protected:
    void layoutSubviews() override;

private:
    void refresh();

    std::vector<TabBarItem> tabItems;
    std::vector<Button*> buttons;
    int selected = 0;
    QColor tint = Qt::black;
    QColor unselectedTint = Qt::gray;
    QFont titleFont;
};

// Tabs with a bar at the bottom and a dimming layer that can cover the bar while a popup is
// open over the screen.
class TabBarController : public ViewController {
    Q_OBJECT
public:
    explicit TabBarController(QWidget* parent = nullptr);

    void setViewControllers(const std::vector<ViewController*>& controllers);
    const std::vector<ViewController*>& viewControllers() const { return tabs; }
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected; }
    ViewController* selectedViewController() const;
    TabBar* tabBar() const { return bar; }
    // The layer over the bar (black, 80 %), shown while dimmed.
    View* dimmingView() const { return dimming; }
    void setDimmed(bool dimmed);
    bool isDimmed() const { return !dimming->isHidden(); }
    // Hides the bar; the selected tab then takes the whole height.
    void setTabBarHidden(bool hidden);
    bool isTabBarHidden() const { return barHidden; }

    // The selected tab appears and disappears with the controller.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

Q_SIGNALS:
    void didSelect(int index);

protected:
    void layoutSubviews() override;

private:
    std::vector<ViewController*> tabs;
    int selected = -1;
    TabBar* bar;
    View* dimming;
    bool barHidden = false;
    FocusMemory focusWhenAway;  // given back when a tab is chosen again
};

}  // namespace ui
