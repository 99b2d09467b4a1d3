/*
 * Gives a widget a painted background and border, and an effect layer for rounded clipping,
 * opacity and shadow that exists only while one of these is active. Layout is deferred:
 * setNeedsLayout posts one custom event per pending request. The event handler, resizeEvent and
 * layoutIfNeeded all clear the pending flag and call layoutSubviews.
 */
#include "View.h"

#include "LayerEffect.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {
// Registered once per process so the deferred layout request has an event type of its own.
const QEvent::Type LayoutRequestType = QEvent::Type(QEvent::registerEventType());
}

View::View(QWidget* parent) : QWidget(parent) {}

void View::setBackgroundColor(const QColor& color) {
    background = color;
    update();
}

void View::setCornerRadius(double value) {
    radius = std::max(0.0, value);
    updateEffect();
    update();
}

void View::setClipsToBounds(bool clips) {
    clipping = clips;
    updateEffect();
}

void View::setBorder(double width, const QColor& color) {
    border = std::max(0.0, width);
    borderColor = color;
    update();
}

void View::setShadow(const QColor& color, double blurRadius, QPointF offset) {
    shadowColor = color;
    shadowBlur = blurRadius;
    shadowOffset = offset;
    updateEffect();
}

void View::setAlpha(double value) {
    opacity = std::clamp(value, 0.0, 1.0);
    updateEffect();
}

void View::setUserInteractionEnabled(bool enabled) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void View::setNeedsLayout() {
    // Requests made before the posted event arrives coalesce into that single event.
    if (layoutPending) return;
    layoutPending = true;
    QCoreApplication::postEvent(this, new QEvent(LayoutRequestType));
}

void View::layoutIfNeeded() {
    layoutPending = false;
    layoutSubviews();
}

void View::updateEffect() {
    // Clipping with no radius needs no effect; the effect is created on first need and dropped
    // when neither clipping, opacity below 1 nor a visible shadow remains.
    const bool needsClip = clipping && radius > 0;
    const bool needsShadow = shadowColor.isValid() && shadowColor.alpha() > 0;
    const bool needed = needsClip || opacity < 1.0 || needsShadow;
    if (!needed) {
        if (effect) {
            setGraphicsEffect(nullptr);  // deletes it
            effect = nullptr;
        }
        return;
    }
    if (!effect) {
        effect = new LayerEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setCornerRadius(radius);
    effect->setClips(needsClip);
    effect->setAlpha(opacity);
    effect->setShadow(shadowColor, shadowBlur, shadowOffset);
}

void View::paintEvent(QPaintEvent*) {
    const bool fill = background.isValid() && background.alpha() > 0;
    const bool stroke = border > 0 && borderColor.isValid();
    if (!fill && !stroke) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the box is inset by half the border to keep it inside;
    // e.g. border 2 and radius 10 draw at inset 1 with radius 9.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    const double r = std::max(0.0, radius - border / 2);
    p.setPen(stroke ? QPen(borderColor, border) : QPen(Qt::NoPen));
    p.setBrush(fill ? QBrush(background) : QBrush(Qt::NoBrush));
    if (r > 0) p.drawRoundedRect(box, r, r);
    else p.drawRect(box);
}

void View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize lays out at once and clears any pending request, so a posted event that arrives
    // later does nothing.
    layoutPending = false;
    layoutSubviews();
}

bool View::event(QEvent* event) {
    if (event->type() == LayoutRequestType) {
        // The flag is checked because a resize or layoutIfNeeded may already have done this
        // layout.
        if (layoutPending) layoutIfNeeded();
        return true;
    }
    // A subview's size hint changed (new text, new image): place the subviews again.
    if (event->type() == QEvent::LayoutRequest) setNeedsLayout();
    return QWidget::event(event);
}

void addSubview(QWidget* parent, QWidget* child) {
    // A child hidden by an explicit hide stays hidden; any other child is shown, and either way it
    // is raised above its siblings.
    const bool explicitlyHidden = child->testAttribute(Qt::WA_WState_ExplicitShowHide) && child->isHidden();
    if (child->parentWidget() != parent) child->setParent(parent);
    if (!explicitlyHidden) child->show();
    child->raise();
}

}  // namespace ui
