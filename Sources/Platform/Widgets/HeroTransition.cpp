/*
 * Pairs the visible descendants of from and to by hero id, giving each source only the first
 * target that matches. For each pair it lays an overlay over host, holding snapshots of both
 * widgets. It animates a rectangle between their positions while cross-fading the snapshots. A
 * target that is a View is hidden through its alpha until the animation ends, then has its alpha
 * restored and the overlay deleted.
 */
#include "HeroTransition.h"

#include "ViewController.h"

#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace ui {

namespace {

class MorphOverlay : public QWidget {
public:
    MorphOverlay(QWidget* host, QPixmap a, QPixmap b, QRectF from, QRectF to)
        : QWidget(host), start(std::move(a)), end(std::move(b)), fromRect(from), toRect(to) {
        // Covers all of host and lets clicks through to the screens below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(host->rect());
    }
    void setProgress(double value) {
        progress = value;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // At progress 0.25 the rectangle is a quarter of the way from fromRect to toRect, with the
        // old snapshot at 0.75 opacity and the new one at 0.25.
        const auto lerp = [this](double a, double b) { return a + (b - a) * progress; };
        const QRectF r(lerp(fromRect.x(), toRect.x()), lerp(fromRect.y(), toRect.y()), lerp(fromRect.width(), toRect.width()),
                       lerp(fromRect.height(), toRect.height()));
        p.setOpacity(1.0 - progress);
        p.drawPixmap(r, start, start.rect());
        p.setOpacity(progress);
        p.drawPixmap(r, end, end.rect());
    }

private:
    QPixmap start, end;
    QRectF fromRect, toRect;
    double progress = 0;
};

QList<QWidget*> tagged(QWidget* root) {
    QList<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (!heroId(w).isEmpty() && w->isVisibleTo(root)) out.append(w);
    return out;
}

}  // namespace

bool HeroTransition::run(QWidget* host, QWidget* from, QWidget* to, int durationMs) {
    const QList<QWidget*> sources = tagged(from);
    const QList<QWidget*> targets = tagged(to);
    bool any = false;
    for (QWidget* source : sources) {
        for (QWidget* target : targets) {
            if (heroId(source) != heroId(target)) continue;
            const QRectF a(source->mapTo(host, QPoint(0, 0)), QSizeF(source->size()));
            const QRectF b(target->mapTo(host, QPoint(0, 0)), QSizeF(target->size()));
            // Both snapshots are grabbed before the target's alpha drops to 0, so the new look is
            // its real one.
            auto* overlay = new MorphOverlay(host, source->grab(), target->grab(), a, b);
            overlay->show();
            overlay->raise();
            // The real view shows again when the morph lands on it.
            auto* view = qobject_cast<View*>(target);
            const double alpha = view ? view->alpha() : 1.0;
            if (view) view->setAlpha(0.0);
            // The view may be destroyed while the morph runs; the guard then skips restoring its
            // alpha.
            QPointer<View> targetGuard(view);
            // Parented to the overlay and deleted when it stops.
            auto* animation = new QVariantAnimation(overlay);
            animation->setStartValue(0.0);
            animation->setEndValue(1.0);
            animation->setDuration(durationMs);
            animation->setEasingCurve(QEasingCurve::InOutCubic);
            QObject::connect(animation, &QVariantAnimation::valueChanged, overlay,
                             [overlay](const QVariant& v) { overlay->setProgress(v.toDouble()); });
            QObject::connect(animation, &QVariantAnimation::finished, overlay, [overlay, targetGuard, alpha] {
                if (targetGuard) targetGuard->setAlpha(alpha);
                overlay->deleteLater();
            });
            animation->start(QAbstractAnimation::DeleteWhenStopped);
            any = true;
            // Each source morphs into one target at most.
            break;
        }
    }
    return any;
}

}  // namespace ui
