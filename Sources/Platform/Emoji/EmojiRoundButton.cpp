/*
 * Draws the picker's round buttons as a filled circle holding either a drawn cross or an emoji
 * image taken from a glyph cache. Enter and leave events track hovering, and each setter or state
 * change calls update() so the next paint shows the new look.
 */
#include "EmojiRoundButton.h"

#include "EmojiGlyphCache.h"

#include <QPainter>
#include <QPainterPath>

EmojiRoundButton::EmojiRoundButton(Kind kind, QWidget* parent) : QAbstractButton(parent), kind(kind) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Starts with the shared cache; setGlyphCache can swap in another one.
    setGlyphCache(&EmojiGlyphCache::shared());
}

void EmojiRoundButton::setGlyph(const QString& text) {
    glyphText = text;
    update();
}

void EmojiRoundButton::setColors(const QColor& backgroundColor, const QColor& foregroundColor) {
    background = backgroundColor;
    foreground = foregroundColor;
    update();
}

void EmojiRoundButton::setGlyphCache(EmojiGlyphCache* cache) { glyphs = cache; }

void EmojiRoundButton::enterEvent(QEnterEvent* event) {
    hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void EmojiRoundButton::leaveEvent(QEvent* event) {
    hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void EmojiRoundButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The circle is the largest one that fits, centred: a 40×32 button gets a 32 px circle inset 4
    // px on each side.
    const double side = std::min(width(), height());
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    QColor fill = background;
    // Pressing raises the fill's alpha by 2.2 and hovering by 1.6, capped at 1. The default alpha
    // of 20/255 (about 0.08) becomes about 0.17 when pressed.
    if (isDown()) fill.setAlphaF(std::min(1.0, fill.alphaF() * 2.2));
    else if (hovering) fill.setAlphaF(std::min(1.0, fill.alphaF() * 1.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (kind == Kind::cross) {
        // For a 32 px circle each arm reaches 5.44 px from the centre, and the pen is 2.24 px
        // wide. The pen is never thinner than 1.6 px.
        const double arm = side * 0.17;
        QPen pen(foreground, std::max(1.6, side * 0.07), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        const QPointF c = circle.center();
        painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
        painter.drawLine(c + QPointF(arm, -arm), c + QPointF(-arm, arm));
        return;
    }
    // A glyph button with no text, or whose cache has been destroyed, shows only the circle.
    if (glyphText.isEmpty() || !glyphs) return;
    // The glyph fills 70% of the side (22 px for 32). It is requested at the device pixel ratio so
    // it stays sharp on high-density screens.
    const int glyphSide = int(side * 0.7);
    const QImage image = glyphs->glyphNow(glyphText, glyphSide, devicePixelRatioF());
    painter.drawImage(QRectF(circle.center().x() - glyphSide / 2.0, circle.center().y() - glyphSide / 2.0, glyphSide, glyphSide), image);
}
