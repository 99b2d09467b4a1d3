#pragma once

#include "TabBarItem.h"
#include "Widgets/View.h"

#include <QFont>
#include <QList>

#include <functional>

namespace nav {

// The bar of a tab-bar screen: one button per tab, the selected one drawn in the tint colour.
// Views added to it (a line, a dimming layer) lie over the buttons.
class TabBar : public ui::View {
    Q_OBJECT
public:
    explicit TabBar(QWidget* parent = nullptr);

    void setItems(const QList<TabBarItem>& items);
    const QList<TabBarItem>& items() const { return tabItems; }
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected; }

    void setTintColor(const QColor& color);
    void setUnselectedItemTintColor(const QColor& color);
    void setTitleFont(const QFont& font);
    QColor tintColor() const { return tint; }
    QColor unselectedItemTintColor() const { return unselectedTint; }

    // Height of the bar at a scale (the buttons' row plus the space below them).
    static double preferredHeight(double scale);
    // The button area of tab `index` (tests tap it).
    QRect itemRect(int index) const;

    std::function<void(int)> didSelect;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<TabBarItem> tabItems;
    int selected = 0;
    QColor tint = Qt::black;
    QColor unselectedTint = Qt::gray;
    QFont titleFont;
};

}  // namespace nav
