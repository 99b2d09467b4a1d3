/*
 * Scrolls one content View vertically inside a QScrollArea. The content's width is always the
 * viewport's, and its height is whatever layoutFittingSize measures for that width. Resizes, first
 * shows and layout requests from the content all lead to updateContentSize(), and the updating
 * flag makes any call that arrives while a pass is running return at once.
 */
#include "ScrollView.h"

#include "KeyScrolling.h"
#include "Layout/ConstraintLayout.h"

#include <QEvent>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>

namespace ui {

ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent), content(new View()) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Left unresizable so that updateContentSize() sets the content's height instead of the scroll
    // area stretching it to the viewport.
    setWidgetResizable(false);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
    enableKeyScrolling(this);
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows) {
    setVerticalScrollBarPolicy(shows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ScrollView::setBackgroundColor(const QColor& color) {
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, color);
    viewport()->setPalette(p);
    // The viewport is filled only for a colour that has some opacity, so a transparent colour
    // leaves whatever is behind it showing.
    viewport()->setAutoFillBackground(color.alpha() > 0);
}

void ScrollView::updateContentSize() {
    if (updating) return;
    updating = true;
    const int width = viewport()->width();
    // A negative fitting height is clamped to 0.
    const int height = std::max(layoutFittingSize(content, width).height(), 0);
    // Resizing only on a real change avoids extra resize and layout events.
    if (content->size() != QSize(width, height)) content->resize(width, height);
    layoutIfNeeded(content);
    updating = false;
}

double ScrollView::contentOffset() const { return verticalScrollBar()->value(); }

// The offset is truncated to whole pixels (12.7 becomes 12), and the scroll bar keeps it inside
// its range.
void ScrollView::setContentOffset(double offset) { verticalScrollBar()->setValue(int(offset)); }

void ScrollView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    updateContentSize();
}

void ScrollView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Resized while hidden, the viewport may only now have its size.
    updateContentSize();
}

bool ScrollView::eventFilter(QObject* watched, QEvent* event) {
    // A child's size hint changed: the content may want another height.
    if (watched == content && event->type() == QEvent::LayoutRequest) updateContentSize();
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace ui
