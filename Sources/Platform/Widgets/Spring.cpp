/*
 * Gives the position of an underdamped spring in closed form, and uses it to animate a card's
 * scale. springIn grabs the card as a pixmap and pads it with transparent space. A
 * mouse-transparent overlay over the card draws that pixmap, rescaled on each animation tick,
 * while the card itself is hidden through its alpha or an opacity effect. When the animation
 * finishes, the card's visibility comes back, the overlay goes and the completion runs. With no
 * card or no parent, the completion runs at once.
 */
#include "Spring.h"

#include "View.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

namespace ui {

double springProgress(double t, double duration, double damping, double velocity) {
    // The ends are pinned exactly, because the formula still leaves about 0.1 % of motion at t =
    // duration.
    if (t <= 0) return 0;
    if (t >= duration) return 1;
    // Pick the natural frequency so the motion has settled (to 0.1 %) when the duration ends.
    const double zeta = std::clamp(damping, 0.05, 0.999);
    // The envelope exp(-zeta·omega·t) reaches 1/1000 at t = duration; with duration 0.6 and
    // damping 0.3, omega = ln 1000 / 0.18 ≈ 38.4 per second.
    const double omega = std::log(1000.0) / (zeta * duration);
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    // Displacement from rest: starts at 1 moving toward rest with the given velocity.
    const double a = 1.0;
    // b makes the displacement's slope at t = 0 equal to -velocity: its derivative there is
    // -zeta·omega·a + b·omegaD.
    const double b = (zeta * omega * a - velocity) / omegaD;
    const double displacement = std::exp(-zeta * omega * t) * (a * std::cos(omegaD * t) + b * std::sin(omegaD * t));
    return 1.0 - displacement;
}

namespace {

// Paints a snapshot scaled about its centre.
class SnapshotOverlay : public QWidget {
public:
    SnapshotOverlay(QWidget* parent, QPixmap pixmap) : QWidget(parent), snapshot(std::move(pixmap)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setScale(double value) {
        scale = value;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        p.translate(centre);
        p.scale(scale, scale);
        p.translate(-centre);
        p.drawPixmap(rect(), snapshot);
    }

private:
    QPixmap snapshot;
    double scale = 1.0;
};

}  // namespace

void springIn(QWidget* card, double fromScale, double duration, double damping, double velocity, std::function<void()> completion) {
    if (!card || !card->parentWidget()) {
        if (completion) completion();
        return;
    }
    QWidget* host = card->parentWidget();
    const QPixmap snapshot = card->grab();
    // The overlay is larger than the card so the overshoot past full size is not cut off.
    const int margin = int(std::ceil(std::max(card->width(), card->height()) * 0.25));
    auto* overlay = new SnapshotOverlay(host, QPixmap());
    overlay->setGeometry(card->geometry().adjusted(-margin, -margin, margin, margin));
    // The padded pixmap is sized in device pixels and keeps the snapshot's ratio, so drawing at
    // (margin, margin) in logical units lands the card in its centre.
    QPixmap padded(overlay->size() * snapshot.devicePixelRatio());
    padded.setDevicePixelRatio(snapshot.devicePixelRatio());
    padded.fill(Qt::transparent);
    {
        QPainter p(&padded);
        p.drawPixmap(margin, margin, snapshot);
    }
    delete overlay;
    overlay = new SnapshotOverlay(host, padded);
    overlay->setGeometry(card->geometry().adjusted(-margin, -margin, margin, margin));
    overlay->setScale(fromScale);
    overlay->show();
    overlay->raise();

    // The card stays in place (and takes taps) but is drawn only by the overlay meanwhile.
    auto* view = qobject_cast<View*>(card);
    // The card's alpha is saved here so it can be restored exactly, not reset to 1.
    const double alpha = view ? view->alpha() : 1.0;
    QGraphicsOpacityEffect* hide = nullptr;
    if (view) {
        view->setAlpha(0.0);
    } else if (!card->graphicsEffect()) {
        hide = new QGraphicsOpacityEffect(card);
        hide->setOpacity(0.0);
        card->setGraphicsEffect(hide);
    }

    auto* animation = new QVariantAnimation(overlay);
    animation->setStartValue(0.0);
    animation->setEndValue(duration);
    // The animated value runs in seconds from 0 to duration, which is the time springProgress
    // expects.
    animation->setDuration(int(duration * 1000));
    QPointer<QWidget> cardGuard(card);
    QObject::connect(animation, &QVariantAnimation::valueChanged, overlay, [=](const QVariant& v) {
        const double progress = springProgress(v.toDouble(), duration, damping, velocity);
        // Example: from 0.8 with progress 1.1 in the overshoot, the scale is 0.8 + 0.2 × 1.1 =
        // 1.02.
        overlay->setScale(fromScale + (1.0 - fromScale) * progress);
    });
    QObject::connect(animation, &QVariantAnimation::finished, overlay, [=] {
        // The guard becomes null if the card was deleted during the animation, and then nothing is
        // restored.
        if (auto* v = qobject_cast<View*>(cardGuard.data())) v->setAlpha(alpha);
        else if (cardGuard && hide && cardGuard->graphicsEffect() == hide) cardGuard->setGraphicsEffect(nullptr);
        overlay->deleteLater();
        if (completion) completion();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace ui
