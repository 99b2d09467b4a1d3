#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPointF>

namespace ui {

// Draws a view and all its subviews as one layer: clipped to an antialiased rounded rectangle,
// faded by an alpha and with an optional drop shadow. Qt widgets have no layer tree, so a
// graphics effect is the one place where a whole subtree can be composed this way.
class LayerEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit LayerEffect(QObject* parent = nullptr);

    void setCornerRadius(double radius);
    void setClips(bool clips);
    void setAlpha(double alpha);
    void setShadow(const QColor& color, double blurRadius, QPointF offset);

    // True when the effect changes nothing, so the owner may drop it.
    bool isIdentity() const;

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    double cornerRadius = 0;
    bool clips = false;
    double alpha = 1.0;
    QColor shadowColor;
    double shadowBlur = 0;
    QPointF shadowOffset;
};

}  // namespace ui
