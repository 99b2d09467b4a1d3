/*
 * Draws one of five looping animations from a single phase value between 0 and 1. A
 * QVariantAnimation sweeps that value over the kind's period and repeats forever. Each step stores
 * the phase and schedules a repaint, and paintEvent draws the chosen kind from the phase alone.
 * startAnimating and stopAnimating drive the animation and the visibility, and setPhase freezes a
 * chosen frame. Every kind is sized from the shorter side of the padded rectangle.
 */
#include "ActivityIndicator.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace ui {

namespace {
// One loop in milliseconds: 1400 for rings, 1000 for both dot kinds, and 900 for bars, the arc and
// any number no kind has.
int periodMs(ActivityIndicatorType kind) {
    switch (kind) {
        case ActivityIndicatorType::spreadingRings: return 1400;
        case ActivityIndicatorType::pulsingDots:
        case ActivityIndicatorType::risingDots: return 1000;
        case ActivityIndicatorType::levelBars:
        case ActivityIndicatorType::spinningArc: break;
    }
    return 900;
}
}  // namespace

ActivityIndicator::ActivityIndicator(ActivityIndicatorType kind, QWidget* parent) : View(parent), type(kind), animation(new QVariantAnimation(this)) {
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(periodMs(kind));
    // A loop count of -1 repeats without end.
    animation->setLoopCount(-1);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        phase = v.toDouble();
        update();
    });
    setUserInteractionEnabled(false);
    // Starts hidden; startAnimating shows it.
    hide();
}

void ActivityIndicator::setColor(const QColor& color) {
    tint = color;
    update();
}

void ActivityIndicator::setPadding(double value) {
    // Negative padding is clamped to zero.
    padding = std::max(0.0, value);
    update();
}

void ActivityIndicator::startAnimating() {
    animating = true;
    show();
    // Starts only when not already running; a stopped animation begins again at phase 0.
    if (animation->state() != QAbstractAnimation::Running) animation->start();
}

void ActivityIndicator::stopAnimating() {
    animating = false;
    animation->stop();
    // The phase is kept, so an indicator that does not hide shows the frame it stopped at.
    if (hidesWhenStopped) hide();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped = hides;
    // While running, this only affects the next stop. While stopped, it shows or hides the view at
    // once.
    if (!animating) setVisible(!hides);
}

void ActivityIndicator::setPhase(double value) {
    animation->stop();
    // Stops the animation so the next step cannot overwrite the phase, and keeps only the
    // fraction. For example, 2.25 gives 0.25, and -0.25 gives 0.75 because floor(-0.25) is -1.
    phase = value - std::floor(value);
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    // When the padding leaves no area, the full rectangle is used instead.
    if (box.width() <= 0 || box.height() <= 0) box = rect();
    const double side = std::min(box.width(), box.height());
    const QPointF c = box.center();
    p.setPen(Qt::NoPen);
    constexpr double pi = 3.14159265358979;

    switch (type) {
        case ActivityIndicatorType::pulsingDots: {
            const double r = side / 8;
            for (int i = 0; i < 3; ++i) {
                // Each dot lags 0.16 of a loop. Adding 1.0 keeps the fmod argument non-negative;
                // at phase 0.1, dot 2 gets 0.78. Scale runs from 1 at t=0 down to 0.45 at t=0.5.
                const double t = std::fmod(phase + 1.0 - i * 0.16, 1.0);
                const double scale = 0.45 + 0.55 * (0.5 + 0.5 * std::cos(t * 2 * pi));
                QColor color = tint;
                color.setAlphaF(tint.alphaF() * (0.4 + 0.6 * scale));
                p.setBrush(color);
                // The dots sit at -side/3, 0 and +side/3 from the centre.
                p.drawEllipse(QPointF(c.x() + (i - 1) * side / 3, c.y()), r * scale, r * scale);
            }
            return;
        }
        case ActivityIndicatorType::spreadingRings: {
            for (int i = 0; i < 3; ++i) {
                // The rings are a third of a loop apart. The radius grows from a quarter to all of
                // half the side, while the alpha falls from 0.8 to 0, so each ring vanishes at its
                // widest.
                const double t = std::fmod(phase + i / 3.0, 1.0);
                QColor color = tint;
                color.setAlphaF(tint.alphaF() * (1.0 - t) * 0.8);
                p.setBrush(color);
                const double r = side / 2 * (0.25 + 0.75 * t);
                p.drawEllipse(c, r, r);
            }
            return;
        }
        case ActivityIndicatorType::risingDots: {
            const double r = side / 9;
            for (int i = 0; i < 3; ++i) {
                const double t = std::fmod(phase + 1.0 - i * 0.2, 1.0);
                // The sine is clipped at zero, so a dot rises over the first half of its loop and
                // rests for the second. The whole row is shifted down by side/10.
                const double lift = std::max(0.0, std::sin(t * 2 * pi)) * side / 4;
                p.setBrush(tint);
                p.drawEllipse(QPointF(c.x() + (i - 1) * side / 3, c.y() - lift + side / 10), r, r);
            }
            return;
        }
        case ActivityIndicatorType::levelBars: {
            const int bars = 5;
            const double gap = side / 14;
            // Five bars and four gaps fill the side. For example, side 70 gives gap 5 and width
            // (70-20)/5 = 10.
            const double w = (side - gap * (bars - 1)) / bars;
            for (int i = 0; i < bars; ++i) {
                const double t = std::fmod(phase + i * 0.23, 1.0);
                // Heights run from a quarter of the side to all of it, each bar 0.23 of a loop
                // ahead of the one before.
                const double h = side * (0.25 + 0.75 * (0.5 + 0.5 * std::sin(t * 2 * pi)));
                p.setBrush(tint);
                const QRectF bar(box.center().x() - side / 2 + i * (w + gap), c.y() - h / 2, w, h);
                p.drawRoundedRect(bar, w / 2, w / 2);
            }
            return;
        }
        case ActivityIndicatorType::spinningArc: break;
    }
    // The spinning arc, and any number no kind has.
    const double stroke = std::max(2.0, side / 10);
    // The ring is inset by the stroke on each side, so the pen, which is centred on the path,
    // stays inside the square.
    QRectF ring(c.x() - side / 2 + stroke, c.y() - side / 2 + stroke, side - 2 * stroke, side - 2 * stroke);
    QColor track = tint;
    // A faint full circle at 15% of the tint's alpha is the track under the arc.
    track.setAlphaF(tint.alphaF() * 0.15);
    p.setPen(QPen(track, stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(ring);
    p.setPen(QPen(tint, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in sixteenths of a degree, and positive turns counter-clockwise. The negative
    // start turns the 100-degree arc clockwise once per loop; phase 0.25 starts it at -90°.
    p.drawArc(ring, int(-phase * 360 * 16), int(100 * 16));
}

}  // namespace ui
