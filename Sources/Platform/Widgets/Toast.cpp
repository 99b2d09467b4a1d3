/*
 * Shows a message as a non-interactive rounded pill centred on a view and deletes it later on the
 * main scheduler. It goes either after a fixed delay or once it has been counted as in view for
 * long enough. The visibility test walks from the widget up to its window and, at each level,
 * looks for a later visible sibling whose window rectangle overlaps it.
 */
#include "Toast.h"

#include "Dispatch/Schedulers.h"
#include "Label.h"

#include <QPointer>

#include <algorithm>

namespace ui {

namespace {

QWidget* makePill(QWidget* view, const QString& message) {
    auto* pill = new View(view);
    pill->setObjectName(QStringLiteral("ui.toast"));
    pill->setBackgroundColor(QColor(0, 0, 0, 205));
    pill->setCornerRadius(12);
    pill->setUserInteractionEnabled(false);
    auto* label = new Label(pill);
    label->setText(message);
    label->setTextColor(Qt::white);
    QFont font = label->font();
    font.setPixelSize(15);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);
    // At least 40 px is left on each side, but the pill is never narrower than 120; e.g. a
    // 300-wide view gives 220, so text may use 188 after 16 px padding per side.
    const int maxWidth = std::max(120, view->width() - 80);
    const QSize natural = label->sizeHint();
    const int textWidth = std::min(natural.width(), maxWidth - 32);
    const int textHeight = label->heightForWidth(textWidth);
    label->setGeometry(16, 10, textWidth, textHeight);
    // 16 px padding at the sides and 10 px above and below the label.
    pill->resize(textWidth + 32, textHeight + 20);
    pill->move((view->width() - pill->width()) / 2, (view->height() - pill->height()) / 2);
    pill->show();
    pill->raise();
    return pill;
}

// How often a toast that waits to be seen looks whether it is.
constexpr double seenCheckInterval = 0.25;

// Counts down the time the toast has been in view, one check at a time, and removes it at zero.
void countWhileInView(QPointer<QWidget> toast, double remaining) {
    // The last step is cut to what remains; e.g. 0.6 s runs as 0.25, 0.25, then 0.1 while in view.
    const double step = std::min(seenCheckInterval, remaining);
    Schedulers::main()->scheduleAfter(step, [toast, remaining, step] {
        // A toast deleted elsewhere ends the chain of checks.
        if (!toast) return;
        // Time spent out of view is not counted, so the next check starts again from the same
        // remaining time.
        const double left = Toast::isInView(toast) ? remaining - step : remaining;
        if (left <= 0) toast->deleteLater();
        else countWhileInView(toast, left);
    });
}

QRect rectInWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

}  // namespace

QWidget* Toast::show(QWidget* view, const QString& message, double seconds) {
    if (!view) return nullptr;
    QWidget* pill = makePill(view, message);
    // The guard lets the delayed deletion skip a pill its parent has already destroyed.
    QPointer<QWidget> guard(pill);
    Schedulers::main()->scheduleAfter(seconds, [guard] {
        if (guard) guard->deleteLater();
    });
    return pill;
}

QWidget* Toast::showUntilSeen(QWidget* view, const QString& message, double seconds) {
    if (!view) return nullptr;
    QWidget* pill = makePill(view, message);
    countWhileInView(pill, seconds);
    return pill;
}

bool Toast::isInView(const QWidget* widget) {
    // A hidden widget or one in a minimized window is never counted as in view.
    if (!widget || !widget->isVisible() || (widget->window()->windowState() & Qt::WindowMinimized)) return false;
    const QRect area = rectInWindow(widget);
    // Widgets later among their parent's children are drawn over the earlier ones.
    for (const QWidget* branch = widget; !branch->isWindow(); branch = branch->parentWidget()) {
        const QObjectList& siblings = branch->parentWidget()->children();
        // Only siblings after the branch in child order are drawn over it; earlier ones lie
        // beneath.
        for (auto i = siblings.indexOf(const_cast<QWidget*>(branch)) + 1; i < siblings.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings.at(i));
            // Other top-level windows are skipped; only overlap within the same window counts.
            if (sibling && !sibling->isWindow() && sibling->isVisible() && rectInWindow(sibling).intersects(area))
                return false;
        }
    }
    return true;
}

}  // namespace ui
