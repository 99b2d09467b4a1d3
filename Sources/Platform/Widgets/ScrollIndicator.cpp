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
    // Long lists run down; a list that runs sideways is a carousel of a few pages, whose place
    // shows already (a pager's dots, the next card's edge).
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollIndicator::moved);
}

void ScrollIndicator::moved() {
    const QScrollBar* bar = area->verticalScrollBar();
    // A bar the list shows already tells where it is; a list that does not move needs no sign.
    if (bar->isVisible() || bar->maximum() <= bar->minimum() || !area->isVisible()) return;
    const QRect view = area->viewport()->geometry();
    setGeometry(view.right() + 1 - thickness - edgeGap, view.top() + edgeGap, thickness, view.height() - 2 * edgeGap);
    show();
    raise();
    update();
    hideTimer->start();
}

QRect ScrollIndicator::handleRect() const {
    const QScrollBar* bar = area->verticalScrollBar();
    const int length = height();
    const double page = std::max(1, area->viewport()->height());
    const double range = std::max(1, bar->maximum() - bar->minimum());
    const int handle = std::clamp(int(length * page / (range + page)), std::min(minimumHandle, length), length);
    const int start = int((length - handle) * double(bar->value() - bar->minimum()) / range);
    return QRect(0, start, width(), handle);
}

void ScrollIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(handleRect()).adjusted(0.5, 0.5, -0.5, -0.5), thickness / 2.0, thickness / 2.0);
    painter.fillPath(path, QColor(0, 0, 0, 90));
}

}  // namespace ui
