#include "ScrollView.h"

#include "Layout/ConstraintLayout.h"

#include <QEvent>
#include <QScrollBar>

namespace ui {

ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void ScrollView::setContentView(QWidget* view) {
    if (content == view) return;
    if (content) content->removeEventFilter(this);
    content = view;
    if (!view) return;
    setWidget(view);
    // setWidget paints the content with the window colour: keep it see-through.
    view->setAutoFillBackground(false);
    view->installEventFilter(this);
    updateContentSize();
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows) {
    // Without the bar the page still scrolls with the wheel and the keyboard.
    setVerticalScrollBarPolicy(shows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ScrollView::updateContentSize() {
    if (!content) return;
    const int width = viewport()->width();
    const int fitted = layoutFittingSize(content, width).height();
    const QSize size(width, fitted);
    if (content->size() != size) content->resize(size);
    layoutIfNeeded(content);
}

double ScrollView::contentOffsetY() const { return verticalScrollBar()->value(); }

void ScrollView::setContentOffsetY(double offset) { verticalScrollBar()->setValue(int(offset)); }

bool ScrollView::eventFilter(QObject* watched, QEvent* event) {
    // A part of the content changed its size: measure again.
    if (watched == content && event->type() == QEvent::LayoutRequest) updateContentSize();
    return QScrollArea::eventFilter(watched, event);
}

void ScrollView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    updateContentSize();
}

void ScrollView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    updateContentSize();
}

}  // namespace ui
