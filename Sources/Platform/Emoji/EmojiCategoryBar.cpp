/*
 * Paints and hit-tests the category row. itemRect splits the width, less 8 pixels on each side,
 * into equal slots, and painting, clicks and tooltips all find items through it. Glyphs come from
 * the glyph cache, and each glyphReady signal repaints the whole bar.
 */
#include "EmojiCategoryBar.h"

#include "EmojiGlyphCache.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

EmojiCategoryBar::EmojiCategoryBar(QWidget* parent) : QWidget(parent) {
    setGlyphCache(&EmojiGlyphCache::shared());
    setCursor(Qt::PointingHandCursor);
}

void EmojiCategoryBar::setItems(std::vector<QString> symbolList, std::vector<QString> titleList) {
    symbols = std::move(symbolList);
    titles = std::move(titleList);
    // Keeps titles exactly as long as symbols, padding with empty titles or dropping extras, so
    // any index valid for one is valid for both.
    titles.resize(symbols.size());
    if (selected >= count()) selected = -1;
    update();
}

void EmojiCategoryBar::setSelectedIndex(int index) {
    // Any out-of-range index becomes -1, so the selection is always either a valid item or none.
    if (index < -1 || index >= count()) index = -1;
    if (index == selected) return;
    selected = index;
    update();
}

void EmojiCategoryBar::setColors(const QColor& backgroundColor, const QColor& pillColor) {
    background = backgroundColor;
    pill = pillColor;
    update();
}

void EmojiCategoryBar::setGlyphCache(EmojiGlyphCache* cache) {
    // Drops the old cache's connections, so a replaced cache no longer repaints this bar.
    if (glyphs) disconnect(glyphs, nullptr, this, nullptr);
    glyphs = cache;
    if (glyphs) connect(glyphs, &EmojiGlyphCache::glyphReady, this, qOverload<>(&QWidget::update));
}

QSize EmojiCategoryBar::sizeHint() const { return QSize(360, 44); }

QRect EmojiCategoryBar::itemRect(int index) const {
    if (index < 0 || index >= count()) return {};
    // With a width of 216 and 4 items, each slot is 50 pixels wide, starting at x = 8, 58, 108 and
    // 158.
    const double w = double(width() - 16) / count();
    return QRectF(8 + index * w, 0, w, height()).toAlignedRect();
}

void EmojiCategoryBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), background);
    for (int i = 0; i < count(); ++i) {
        const QRectF item = itemRect(i);
        const QPointF centre = item.center();
        if (i == selected) {
            QPainterPath path;
            const double side = std::min(item.width() - 4, 34.0);
            path.addRoundedRect(QRectF(centre.x() - side / 2, centre.y() - 17, side, 34), 10, 10);
            painter.fillPath(path, pill);
        }
        const QImage glyph = glyphs ? glyphs->glyph(symbols[std::size_t(i)], glyphSide, devicePixelRatioF(), this) : QImage();
        if (glyph.isNull()) continue;
        painter.setOpacity(i == selected ? 1.0 : 0.45);
        painter.drawImage(QRectF(centre.x() - glyphSide / 2.0, centre.y() - glyphSide / 2.0, glyphSide, glyphSide), glyph);
        painter.setOpacity(1.0);
    }
}

void EmojiCategoryBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < count(); ++i)
        if (itemRect(i).contains(event->position().toPoint())) return Q_EMIT itemClicked(i);
}

bool EmojiCategoryBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (int i = 0; i < count(); ++i)
            if (itemRect(i).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), titles[std::size_t(i)], this);
                return true;
            }
        // Outside every item the tooltip is hidden, and the event still counts as handled.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
