/*
 * Draws a two-state switch and slides its thumb between off and on. The button's checked state is
 * the real value; `position` is a separate 0 to 1 number that paintEvent uses both to place the
 * thumb and to blend the track from the off color to the on tint, so moveThumb has to follow every
 * change of checked state. User toggles arrive through nextCheckState and always animate, while
 * setOn changes the state from code and animates only when asked. valueChanged turns the clicked
 * signal into an observable.
 */
#include "Switch.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>

namespace ui {

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The size is fixed to sizeHint, which is the natural size times the scale.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Switch::setOn(bool on, bool animated) {
    // An unchanged value returns early, so a running slide is not stopped and restarted toward the
    // same end.
    if (isChecked() == on) return;
    setChecked(on);
    moveThumb(animated);
}

void Switch::nextCheckState() {
    // The base class flips the checked state first, so moveThumb reads the new value.
    QAbstractButton::nextCheckState();
    moveThumb(true);
}

void Switch::moveThumb(bool animated) {
    const double target = isChecked() ? 1.0 : 0.0;
    // Stopping first makes a toggle in mid-slide start from where the thumb is now: at 0.4 on the
    // way to 1, toggling back animates 0.4 to 0, not 1 to 0.
    if (animation) animation->stop();
    if (!animated) {
        position = target;
        update();
        return;
    }
    // The animation is made on the first animated move and kept as a child of the switch for later
    // moves.
    if (!animation) {
        animation = new QVariantAnimation(this);
        animation->setDuration(200);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            position = value.toDouble();
            update();
        });
    }
    animation->setStartValue(position);
    animation->setEndValue(target);
    animation->start();
}

void Switch::setOnTintColor(const QColor& color) {
    onTint = color;
    update();
}

void Switch::setThumbTintColor(const QColor& color) {
    thumbTint = color;
    update();
}

void Switch::setScale(double value) {
    // Zero or a negative scale falls back to 1.0; updateGeometry makes layouts ask for the new
    // sizeHint.
    factor = value > 0 ? value : 1.0;
    updateGeometry();
    update();
}

rx::Observable<bool> Switch::valueChanged() const {
    // Subscribing after the switch is gone gives an empty disposable instead of touching a deleted
    // object.
    QPointer<const Switch> self(this);
    return rx::Observable<bool>::create([self](const rx::Observer<bool>& observer) {
        if (!self) return rx::Disposable::empty();
        // clicked comes from the user only; setChecked in code does not send it.
        auto connection = QObject::connect(self.data(), &QAbstractButton::clicked, [observer](bool on) { observer.onNext(on); });
        // Disposing the subscription disconnects it, so no values arrive afterwards.
        return rx::Disposable::create([connection] { QObject::disconnect(connection); });
    });
}

QSize Switch::sizeHint() const {
    // At scale 1.5 this is 77 by 47 (76.5 and 46.5, rounded away from zero).
    return QSize(int(std::lround(naturalWidth * factor)), int(std::lround(naturalHeight * factor)));
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF box(naturalWidth * factor, naturalHeight * factor);
    // The track keeps its scaled natural size and sits centered however large the widget is.
    const QRectF track(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
    const double radius = track.height() / 2;

    QColor fill = offTrack;
    // Each channel moves linearly with position, so halfway through a slide the track is halfway
    // between the off color and the tint.
    fill.setRedF(offTrack.redF() + (onTint.redF() - offTrack.redF()) * position);
    fill.setGreenF(offTrack.greenF() + (onTint.greenF() - offTrack.greenF()) * position);
    fill.setBlueF(offTrack.blueF() + (onTint.blueF() - offTrack.blueF()) * position);
    if (!isEnabled()) fill.setAlphaF(0.5);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, fill);

    const double inset = 2 * factor;
    const double thumbSide = track.height() - 2 * inset;
    // At scale 1: inset 2, thumb 27, travel 51 - 4 - 27 = 20, so the thumb's left edge runs from 2
    // to 22 points into the track.
    const double travel = track.width() - 2 * inset - thumbSide;
    const QRectF thumb(track.left() + inset + travel * position, track.top() + inset, thumbSide, thumbSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 30));
    // A faint copy one scaled point lower is drawn first as the thumb's shadow.
    painter.drawEllipse(thumb.translated(0, 1 * factor));
    painter.setBrush(thumbTint);
    painter.drawEllipse(thumb);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
        // The focus ring lies one pixel outside the track, with its radius grown to match.
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}

}  // namespace ui
