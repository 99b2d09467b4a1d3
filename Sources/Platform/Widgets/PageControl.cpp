/*
 * Draws a row of dots for a page count and turns clicks into page changes. Painting, hit testing
 * and the size hint all use the same row, pages*dot + (pages-1)*gap wide and centred in the
 * widget.
 */
#include "PageControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

PageControl::PageControl(QWidget* parent) : View(parent) {}

void PageControl::setNumberOfPages(int value) {
    pages = std::max(0, value);
    // Keeps current in range without a signal: from 5 pages with current 4, a count of 3 makes it
    // 2, and 0 pages makes it 0.
    if (current >= pages) current = std::max(0, pages - 1);
    updateGeometry();
    update();
}

void PageControl::setCurrentPage(int page) {
    // The clamp's top is max(0, pages-1), so with no pages every value becomes 0.
    page = std::clamp(page, 0, std::max(0, pages - 1));
    if (page == current) return;
    current = page;
    update();
    Q_EMIT currentPageChanged(page);
}

void PageControl::setPageIndicatorColor(const QColor& color) {
    dotColor = color;
    update();
}

void PageControl::setCurrentPageIndicatorColor(const QColor& color) {
    currentColor = color;
    update();
}

void PageControl::setDotSize(double size, double spacing) {
    dot = size;
    gap = spacing;
    updateGeometry();
    update();
}

QSize PageControl::sizeHint() const {
    // One dot of padding on each side: 3 pages with dot 8 and gap 10 give 24+20+16 = 60 wide and
    // 24 high.
    const double w = pages * dot + std::max(0, pages - 1) * gap + 2 * dot;
    return QSize(int(std::ceil(w)), int(std::ceil(dot * 3)));
}

void PageControl::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (pages == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double total = pages * dot + (pages - 1) * gap;
    double x = (width() - total) / 2;
    const double y = (height() - dot) / 2;
    for (int i = 0; i < pages; ++i) {
        p.setBrush(i == current ? currentColor : dotColor);
        p.drawEllipse(QRectF(x, y, dot, dot));
        x += dot + gap;
    }
}

void PageControl::mousePressEvent(QMouseEvent* event) {
    // Taken, so that the release comes here too (an ignored press hands the click to the parent).
    if (pages > 0) event->accept();
    else View::mousePressEvent(event);
}

void PageControl::mouseReleaseEvent(QMouseEvent* event) {
    if (pages == 0 || testAttribute(Qt::WA_TransparentForMouseEvents)) return;
    // A click on a dot goes to its page; a click beside the dots moves one page towards it.
    const double total = pages * dot + (pages - 1) * gap;
    const double start = (width() - total) / 2;
    const double x = event->position().x();
    // Half a gap is added so each dot owns the space up to the middle of its gaps. Width 100 with
    // 3 pages makes total 44 and start 28, and x 50 gives floor(27/18) = 1.
    int page = int(std::floor((x - start + gap / 2) / (dot + gap)));
    if (x < start) page = current - 1;
    if (x > start + total) page = current + 1;
    page = std::clamp(page, 0, pages - 1);
    if (page == current) return;
    setCurrentPage(page);
    Q_EMIT pageSelected(page);
}

}  // namespace ui
