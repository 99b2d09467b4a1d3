/*
 * Draws its widget through a QGraphicsEffect with an optional rounded-corner clip, an overall
 * opacity and a soft drop shadow. Each setter stores its value and asks for a repaint. setShadow
 * also refreshes the bounding rect, because boundingRectFor grows to take in the shadow. draw
 * grabs the source as a pixmap, erases everything outside the rounded box in an offscreen image,
 * then paints the shadow rings and that image under the combined opacity.
 */
#include "LayerEffect.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

LayerEffect::LayerEffect(QObject* parent) : QGraphicsEffect(parent) {}

void LayerEffect::setCornerRadius(double radius) {
    // The radius rounds both the clip (when clips is on) and the shadow rectangles.
    cornerRadius = radius;
    update();
}

void LayerEffect::setClips(bool value) {
    clips = value;
    update();
}

void LayerEffect::setAlpha(double value) {
    // 1.5 becomes 1 and −0.2 becomes 0.
    alpha = std::clamp(value, 0.0, 1.0);
    update();
}

void LayerEffect::setShadow(const QColor& color, double blurRadius, QPointF offset) {
    shadowColor = color;
    // A negative blur counts as 0, which still draws one shadow ring 1 px wide.
    shadowBlur = std::max(0.0, blurRadius);
    shadowOffset = offset;
    updateBoundingRect();
    update();
}

bool LayerEffect::isIdentity() const {
    return !clips && alpha >= 1.0 && (!shadowColor.isValid() || shadowColor.alpha() == 0);
}

QRectF LayerEffect::boundingRectFor(const QRectF& rect) const {
    // Rect (0,0,100,40) with offset (0,2) and blur 4 gives a shadow from (−4,−2) to (104,46), and
    // the union spans exactly that.
    if (!shadowColor.isValid() || shadowColor.alpha() == 0) return rect;
    QRectF shadow = rect.translated(shadowOffset).adjusted(-shadowBlur, -shadowBlur, shadowBlur, shadowBlur);
    return rect.united(shadow);
}

void LayerEffect::draw(QPainter* painter) {
    // At zero alpha nothing is drawn, not even the shadow.
    if (alpha <= 0.0) return;
    QPoint offset;
    // NoPad keeps the pixmap to the source itself; offset says where its top-left lies in logical
    // coordinates.
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull()) return;
    const qreal dpr = source.devicePixelRatio();
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);

    // Sized in device pixels and given the same ratio, so logical coordinates line up with the
    // source.
    QImage layer(source.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawPixmap(0, 0, source);
        if (clips && cornerRadius > 0) {
            // Keep only what lies inside the rounded box; the edge pixels get partial coverage.
            QPainterPath shape;
            // The box is moved into layer coordinates by subtracting the pixmap's offset.
            shape.addRoundedRect(QRectF(box.topLeft() - QPointF(offset), box.size()), cornerRadius, cornerRadius);
            QPainterPath outside;
            outside.addRect(QRectF(QPointF(0, 0), QSizeF(layer.size()) / dpr));
            outside = outside.subtracted(shape);
            // DestinationOut erases wherever it paints, leaving only the rounded shape with
            // antialiased edges.
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            p.fillPath(outside, Qt::black);
        }
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Multiplied into the painter's existing opacity, and applied to the shadow and the layer
    // alike.
    painter->setOpacity(painter->opacity() * alpha);
    if (shadowColor.isValid() && shadowColor.alpha() > 0) {
        // A soft shadow from stacked, fading rounded rectangles: cheap and smooth enough at the
        // small radii the screens use.
        const int steps = std::max(1, int(shadowBlur));
        QRectF shadowBox = box.translated(shadowOffset);
        for (int i = steps; i >= 1; --i) {
            QColor c = shadowColor;
            // Blur 3 at shadow alpha 0.3 gives rings of 0.05, 0.1 and 0.15 from the outside in;
            // they overlap, so the shadow darkens toward the box.
            c.setAlphaF(shadowColor.alphaF() * (1.0 - double(i) / (steps + 1)) / steps * 2.0);
            const double grow = i;
            painter->setPen(Qt::NoPen);
            painter->setBrush(c);
            painter->drawRoundedRect(shadowBox.adjusted(-grow, -grow, grow, grow), cornerRadius + grow, cornerRadius + grow);
        }
    }
    // The layer goes over the shadow.
    painter->drawImage(QPointF(offset), layer);
    painter->restore();
}

}  // namespace ui
