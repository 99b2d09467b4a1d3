/*
 * Draws a row of equal-width tab buttons, each an icon above a centred title, and reports a tap
 * through didSelect. The setters store state and request a repaint. itemRect, paintEvent and
 * mouseReleaseEvent share one layout, scaled from the widget's current height against
 * preferredHeight(1.0). The selected index only changes the drawing; a tap does not move it, since
 * that is left to whoever handles didSelect.
 */
#include "TabBar.h"

#include <QMouseEvent>
#include <QPainter>

namespace nav {

namespace {
// Both are sizes at scale 1. The buttons fill rowHeight, and bottomSpace below them belongs to no
// item, so a tap there selects nothing.
constexpr double rowHeight = 56;
constexpr double bottomSpace = 22;

// Symbols are looked up with the image's weight, and other images as a size-by-size square of the
// named asset.
QPixmap itemPixmap(const TabBarItem::Image& image, double size, const QColor& tint, qreal dpr) {
    auto& icons = ui::IconRegistry::shared();
    if (image.symbol) return icons.symbol(image.name, size, tint, image.weight, dpr);
    return icons.image(image.name, QSizeF(size, size), tint, dpr);
}
}  // namespace

TabBar::TabBar(QWidget* parent) : ui::View(parent) {}

double TabBar::preferredHeight(double scale) { return (rowHeight + bottomSpace) * scale; }

void TabBar::setItems(const QList<TabBarItem>& items) {
    tabItems = items;
    update();
}

void TabBar::setSelectedIndex(int index) {
    // An out-of-range index is ignored and the previous selection stays.
    if (index < 0 || index >= tabItems.size()) return;
    selected = index;
    update();
}

void TabBar::setTintColor(const QColor& color) {
    tint = color;
    update();
}

void TabBar::setUnselectedItemTintColor(const QColor& color) {
    unselectedTint = color;
    update();
}

void TabBar::setTitleFont(const QFont& font) {
    titleFont = font;
    update();
}

QRect TabBar::itemRect(int index) const {
    if (tabItems.isEmpty()) return {};
    // Height 78 gives scale 1.0, since 56 + 22 = 78. Height 117 gives 1.5, and then the row is 84
    // tall.
    const double scale = height() / preferredHeight(1.0);
    // Width 300 with 3 items gives boxes 100 wide, at x = 0, 100 and 200.
    const double w = double(width()) / tabItems.size();
    return QRectF(w * index, 0, w, rowHeight * scale).toRect();
}

void TabBar::paintEvent(QPaintEvent* event) {
    ui::View::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = height() / preferredHeight(1.0);
    const double iconSize = 24 * scale;
    for (int i = 0; i < tabItems.size(); ++i) {
        const QRect box = itemRect(i);
        const bool isSelected = i == selected;
        const QColor color = isSelected ? tint : unselectedTint;
        const auto& image = isSelected ? tabItems[i].selectedImage : tabItems[i].image;
        const QPixmap pixmap = itemPixmap(image, iconSize, color, devicePixelRatioF());
        const double top = box.top() + 8 * scale;
        if (!pixmap.isNull()) {
            const QSizeF size = pixmap.deviceIndependentSize();
            // Centres the pixmap horizontally in the box and vertically within the iconSize square
            // that starts 8 * scale below the box top.
            p.drawPixmap(QPointF(box.center().x() - size.width() / 2, top + (iconSize - size.height()) / 2), pixmap);
        }
        p.setPen(color);
        p.setFont(titleFont);
        // The title sits 3 * scale below the icon square, in a band 16 * scale tall across the box
        // width.
        const QRectF textBox(box.left(), top + iconSize + 3 * scale, box.width(), 16 * scale);
        p.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop, tabItems[i].title);
    }
}

void TabBar::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < tabItems.size(); ++i) {
        // The first box containing the release point wins. A release outside every box does
        // nothing.
        if (itemRect(i).contains(event->position().toPoint())) {
            if (didSelect) didSelect(i);
            return;
        }
    }
}

}  // namespace nav
