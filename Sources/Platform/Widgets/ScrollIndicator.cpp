#include "ScrollIndicator.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace ui {

namespace {
constexpr int thickness = 6;
constexpr int edgeGap = 2;
constexpr int minimumHandle = 30;
}  // namespace

ScrollIndicator::ScrollIndicator(QAbstractScrollArea* area) : QWidget(area), area(area), hideTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("ui.scrollIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    hideTimer->setSingleShot(true);
    hideTimer->setInterval(lingerMs);
    connect(hideTimer, &QTimer::timeout, this, &QWidget::hide);
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this, bar] { moved(bar); });
}

void ScrollIndicator::moved(QScrollBar* bar) {
    // A bar the list shows already tells where it is; a list that does not move needs no sign.
    if (bar->isVisible() || bar->maximum() <= bar->minimum() || !area->isVisible()) return;
    tracked = bar;
    place();
    show();
    raise();
    update();
    hideTimer->start();
}

void ScrollIndicator::place() {
    const QRect view = area->viewport()->geometry();
    if (tracked && tracked->orientation() == Qt::Horizontal)
        setGeometry(view.left() + edgeGap, view.bottom() + 1 - thickness - edgeGap, view.width() - 2 * edgeGap, thickness);
    else
        setGeometry(view.right() + 1 - thickness - edgeGap, view.top() + edgeGap, thickness, view.height() - 2 * edgeGap);
}

QRect ScrollIndicator::handleRect() const {
    if (!tracked) return {};
    const bool vertical = tracked->orientation() == Qt::Vertical;
    const int length = vertical ? height() : width();
    const double page = std::max(1, vertical ? area->viewport()->height() : area->viewport()->width());
    const double range = std::max(1, tracked->maximum() - tracked->minimum());
    const int handle = std::clamp(int(length * page / (range + page)), std::min(minimumHandle, length), length);
    const int start = int((length - handle) * double(tracked->value() - tracked->minimum()) / range);
    return vertical ? QRect(0, start, width(), handle) : QRect(start, 0, handle, height());
}

void ScrollIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(handleRect()).adjusted(0.5, 0.5, -0.5, -0.5), thickness / 2.0, thickness / 2.0);
    painter.fillPath(path, QColor(0, 0, 0, 90));
}

}  // namespace ui
