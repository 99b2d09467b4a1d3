/*
 * A scrolling list with sections that keeps widgets only for what is on screen. reloadData
 * flattens the data source into `items` (a header entry with row -1 when that section's header
 * height is positive, then one entry per row) and gives `heights` one height per item, from which
 * offsets come. layoutPass walks from the item at the scroll offset down to the viewport's bottom,
 * reusing, building and measuring widgets, and recycles the rest into a pool by reuse identifier.
 * The vertical scroll bar's value is the content offset, and its range follows the total height
 * plus the insets. Mouse handling gives drag scrolling, tap selection, and a long press that opens
 * a context menu or starts reordering within a section.
 */
#include "TableView.h"

#include "CellListSupport.h"
#include "KeyScrolling.h"
#include "View.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace ui {

namespace {
QString thinScrollBarStyle() {
    // A thin 6 px bar with no arrow buttons and a clear groove.
    return QStringLiteral(
        "QScrollBar:vertical{background:transparent;width:6px;margin:2px 1px 2px 0;}"
        "QScrollBar::handle:vertical{background:rgba(0,0,0,70);border-radius:2px;min-height:30px;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}");
}
}  // namespace

TableView::TableView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setStyleSheet(thinScrollBarStyle());
    verticalScrollBar()->setSingleStep(24);
    setBackgroundColor(Qt::transparent);
    longPressTimer = CellListSupport::makeLongPressTimer(this);
    connect(longPressTimer, &QTimer::timeout, this, &TableView::longPressed);
    enableKeyScrolling(this);
}

TableView::~TableView() { pool.clear(); }

void TableView::setDataSource(TableViewDataSource* source) {
    dataSource = source;
    reloadData();
}

void TableView::registerCell(const QString& identifier, ReusePool::Factory factory) {
    pool.registerFactory(identifier, std::move(factory));
}

TableViewCell* TableView::dequeueReusableCell(const QString& identifier) {
    return CellListSupport::dequeueCell(pool, identifier, viewport());
}

void TableView::setBackgroundColor(const QColor& color) {
    CellListSupport::setViewportBackground(this, color);
    setPalette(viewport()->palette());
}

void TableView::setShowsVerticalScrollIndicator(bool shows) {
    setVerticalScrollBarPolicy(shows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TableView::setContentInsets(double top, double bottom) {
    insetTop = top;
    insetBottom = bottom;
    updateScrollRange();
    layoutVisibleRows();
}

int TableView::numberOfRows(int section) const {
    // A section out of range has no rows.
    return section >= 0 && section < int(sectionRows.size()) ? sectionRows[section] : 0;
}

int TableView::itemIndex(const IndexPath& path) const {
    if (path.section < 0 || path.section >= int(sectionRows.size()) || path.row < 0 || path.row >= sectionRows[path.section]) return -1;
    // Example: section 0 has a header and 2 rows, section 1 has 3 rows and no header, so
    // sectionStart is [0, 3]; (0,1) maps to 0 + 1 + 1 = 2 and (1,2) to 3 + 0 + 2 = 5.
    return sectionStart[path.section] + (hasHeader[path.section] ? 1 : 0) + path.row;
}

void TableView::reloadData() {
    // A reload during a drag recycles the lifted cell: let it go, so no reused cell keeps
    // following the pointer; the drag itself goes on over the new rows.
    if (reordering && floatingCell) {
        CellListSupport::dropCell(floatingCell);
        floatingCell = nullptr;
    }
    // Widgets go back before `items` is rebuilt, because recycle reads `items` to tell headers
    // from rows.
    for (auto& [item, widget] : visible) recycle(item, widget);
    visible.clear();
    const int oldCount = int(items.size());
    // Old heights are kept by flat index: after the reload item i starts from the old item i's
    // height, whatever row it now stands for.
    std::vector<double> oldHeights(oldCount);
    for (int i = 0; i < oldCount; ++i) oldHeights[i] = heights.height(i);

    items.clear();
    sectionStart.clear();
    sectionRows.clear();
    hasHeader.clear();
    // Negative counts count as 0, and without a data source the table is empty.
    const int sections = dataSource ? std::max(0, dataSource->numberOfSections(*this)) : 0;
    std::vector<double> headerHeights;
    for (int s = 0; s < sections; ++s) {
        sectionStart.push_back(int(items.size()));
        const double headerHeight = dataSource->heightForHeader(*this, s);
        hasHeader.push_back(headerHeight > 0);
        if (headerHeight > 0) items.push_back({s, -1});
        const int rows = std::max(0, dataSource->numberOfRows(*this, s));
        sectionRows.push_back(rows);
        for (int r = 0; r < rows; ++r) items.push_back({s, r});
    }
    // Heights measured before stay as estimates, so a reload that appends rows does not jump;
    // rows that show are measured again.
    heights.reset(int(items.size()), estimatedHeight);
    // An entry of 1 means the height is known (a header, or a shown row); carried-over row heights
    // stay 0 until the row shows.
    measured.assign(items.size(), 0);
    for (int i = 0; i < int(items.size()); ++i) {
        const Item& it = items[i];
        if (it.row < 0) {
            heights.setHeight(i, dataSource->heightForHeader(*this, it.section));
            measured[i] = 1;
        } else if (i < oldCount) {
            heights.setHeight(i, oldHeights[i]);
        }
    }
    // A selection whose row no longer exists is cleared.
    if (selected.section >= 0 && itemIndex(selected) < 0) selected = {-1, -1};
    updateScrollRange();
    layoutVisibleRows();
}

void TableView::measure(int item, QWidget* widget) {
    const Item& it = items[item];
    double h = it.row < 0 ? dataSource->heightForHeader(*this, it.section)
                          : dataSource->heightForRow(*this, {it.section, it.row});
    // A negative height from the data source means ask the widget: its height for the viewport
    // width, else its size hint, else the estimate.
    if (h < 0) {
        const int w = viewport()->width();
        h = widget->hasHeightForWidth() ? widget->heightForWidth(w) : widget->sizeHint().height();
        if (h < 0) h = estimatedHeight;
    }
    heights.setHeight(item, h);
    measured[item] = 1;
}

QWidget* TableView::buildItem(int item) {
    const Item& it = items[item];
    QWidget* widget = it.row < 0 ? dataSource->viewForHeader(*this, it.section)
                                 : dataSource->cellForRow(*this, {it.section, it.row});
    // A null widget becomes an empty one, so the item still takes its height on screen.
    if (!widget) widget = new QWidget(viewport());
    widget->setParent(viewport());
    // Headers carry row -1, which a real selection never has, so they are never marked selected.
    if (auto* cell = qobject_cast<TableViewCell*>(widget)) cell->setSelected(IndexPath{it.section, it.row} == selected);
    return widget;
}

void TableView::recycle(int item, QWidget* widget) {
    const QString identifier = widget->property("ui.reuseIdentifier").toString();
    // An index past the end of `items` is treated as a row, not a header.
    const bool isHeader = item < int(items.size()) && items[item].row < 0;
    // Only rows whose widget has a reuse identifier go to the pool; headers and other widgets are
    // deleted.
    if (!identifier.isEmpty() && !isHeader) pool.enqueue(identifier, widget);
    else widget->deleteLater();
}

// The content position of the viewport's top; negative while part of the top inset shows.
double TableView::topEdge() const { return verticalScrollBar()->value() - insetTop; }

void TableView::layoutVisibleRows() {
    // Rows measured shorter than their estimate can pull the bottom above the offset: the range
    // then moved the offset (silently), and the rows are laid out again where it is now. Each
    // pass that moves it has measured rows not measured before, so this ends, but a long list of
    // rows far shorter than their estimate may take a pass for every row or two. Past a few passes the rest waits for the
    // event loop: one call does a bounded amount of work and the window keeps answering.
    constexpr int passesPerCall = 8;
    for (int pass = 0; pass < passesPerCall; ++pass)
        if (!layoutPass()) return;
    // At most one deferred call is waiting at a time.
    if (layoutQueued) return;
    layoutQueued = true;
    QTimer::singleShot(0, this, [this] {
        layoutQueued = false;
        layoutVisibleRows();
    });
}

bool TableView::layoutPass() {
    // Cells are built for a shown table only: before that the viewport has no final size yet.
    if (layingOut || !dataSource || !isVisible()) return false;
    // While set, a nested call (from a widget built, measured or moved here) returns at once
    // instead of running a second pass over half-updated state.
    layingOut = true;
    const int width = viewport()->width();
    if (width != measuredWidth) {
        // A new width re-measures every row as it shows; the old heights stay as estimates.
        std::fill(measured.begin(), measured.end(), 0);
        for (int i = 0; i < int(items.size()); ++i)
            if (items[i].row < 0) measured[i] = 1;
        measuredWidth = width;
    }
    const double viewHeight = viewport()->height();
    double top = topEdge();
    std::unordered_map<int, QWidget*> shown;
    const int count = int(items.size());
    // While the top inset shows, the walk starts at the first item.
    int i = count ? heights.indexAt(std::max(0.0, top)) : 0;
    // Rows scrolled off the top go back to the pool first, so the rows coming in reuse them.
    for (auto it = visible.begin(); it != visible.end();) {
        // The lifted cell stays during a reorder even when its row scrolls off.
        if (it->first < i && it->second != floatingCell) {
            recycle(it->first, it->second);
            it = visible.erase(it);
        } else {
            ++it;
        }
    }
    const int previousFirst = firstVisible;
    firstVisible = i;
    double y = count ? heights.offset(i) : 0;
    while (i < count && y < top + viewHeight) {
        QWidget* widget = nullptr;
        auto found = visible.find(i);
        if (found != visible.end()) {
            widget = found->second;
            // Taking reused widgets out of `visible` leaves there only the ones no longer on
            // screen.
            visible.erase(found);
        } else {
            widget = buildItem(i);
        }
        if (!measured[i]) {
            const double before = heights.height(i);
            measure(i, widget);
            const double delta = heights.height(i) - before;
            // Scrolling up into rows measured just now: keep what is on screen still by
            // shifting the offset with the change above it.
            if (delta != 0 && i < previousFirst && i == firstVisible && top > 0) {
                updateScrollRange();
                // Signals are blocked so the change does not come back in as a scroll and another
                // layout.
                QSignalBlocker block(verticalScrollBar());
                verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::round(delta)));
                top = topEdge();
            }
        }
        const double h = heights.height(i);
        // The lifted cell is placed by the pointer, not by its row.
        if (widget != floatingCell) {
            widget->setGeometry(0, int(std::round(y - top)), width, int(std::round(h)));
            widget->show();
        }
        shown.emplace(i, widget);
        y += h;
        ++i;
    }
    // What is left in `visible` is off screen and recycled, except the lifted cell, which is kept.
    for (auto& [item, widget] : visible) {
        if (widget == floatingCell) {
            shown.emplace(item, widget);
            continue;
        }
        recycle(item, widget);
    }
    visible = std::move(shown);
    const int offsetBefore = verticalScrollBar()->value();
    updateScrollRange();
    layingOut = false;
    // True when the new range moved the offset, which makes the caller run another pass.
    return verticalScrollBar()->value() != offsetBefore;
}

void TableView::updateScrollRange() {
    // Example: total 1000, insets 20 and 30, viewport 600 gives a maximum of 450; content shorter
    // than the viewport gives 0.
    const int maximum = std::max(0, int(std::ceil(heights.total() + insetTop + insetBottom - viewport()->height())));
    QSignalBlocker block(verticalScrollBar());
    verticalScrollBar()->setRange(0, maximum);
    verticalScrollBar()->setPageStep(viewport()->height());
}

double TableView::contentHeight() const { return heights.total() + insetTop + insetBottom; }
double TableView::contentOffset() const { return verticalScrollBar()->value(); }

void TableView::setContentOffset(double offset, bool animated) {
    if (scrollAnimation) scrollAnimation->stop();
    // The target is clamped to the current range, so a negative offset means the top.
    const int target = int(std::round(std::clamp(offset, 0.0, double(verticalScrollBar()->maximum()))));
    if (!animated) {
        verticalScrollBar()->setValue(target);
        layoutVisibleRows();
        return;
    }
    if (!scrollAnimation) {
        scrollAnimation = CellListSupport::makeScrollAnimation(this);
        connect(scrollAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { verticalScrollBar()->setValue(v.toInt()); });
    }
    scrollAnimation->setStartValue(verticalScrollBar()->value());
    scrollAnimation->setEndValue(target);
    scrollAnimation->start();
}

void TableView::scrollToRow(const IndexPath& path, ScrollPosition position, bool animated) {
    const int item = itemIndex(path);
    if (item < 0) return;
    if (!measured[item]) {
        // Measure the target with a cell of its own so the offset is exact.
        QWidget* widget = buildItem(item);
        measure(item, widget);
        recycle(item, widget);
    }
    updateScrollRange();
    const double rowTop = heights.offset(item) + insetTop;
    const double rowHeight = heights.height(item);
    const double viewHeight = viewport()->height();
    double offset = rowTop;
    // Bottom puts the row's bottom just above the bottom inset, middle centers it: row top 500,
    // height 50 and viewport 400 give (500 + 25) - 200 = 325.
    if (position == ScrollPosition::bottom) offset = rowTop + rowHeight - viewHeight + insetBottom;
    if (position == ScrollPosition::middle) offset = rowTop + rowHeight / 2 - viewHeight / 2;
    setContentOffset(offset, animated);
    // Only the non-animated bottom case corrects itself; an animated scroll keeps the first
    // target.
    if (!animated && position == ScrollPosition::bottom) {
        // Rows measured on the way may have changed the total: settle on the real bottom.
        updateScrollRange();
        const double again = heights.offset(item) + insetTop + heights.height(item) - viewHeight + insetBottom;
        verticalScrollBar()->setValue(int(std::round(std::clamp(again, 0.0, double(verticalScrollBar()->maximum())))));
        layoutVisibleRows();
    }
}

void TableView::selectRow(const IndexPath& path) {
    selected = itemIndex(path) >= 0 ? path : IndexPath{-1, -1};
    // Only on-screen cells are updated here; others get their state in buildItem when they show.
    for (auto& [item, widget] : visible)
        if (auto* cell = qobject_cast<TableViewCell*>(widget)) cell->setSelected(IndexPath{items[item].section, items[item].row} == selected);
}

void TableView::deselectRow() { selectRow({-1, -1}); }

TableViewCell* TableView::cellForRow(const IndexPath& path) const {
    // Rows that are off screen, or paths that match no row, give null.
    auto found = visible.find(itemIndex(path));
    return found == visible.end() ? nullptr : qobject_cast<TableViewCell*>(found->second);
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (auto& [item, widget] : visible)
        if (items[item].row >= 0) out.push_back({items[item].section, items[item].row});
    // `visible` has no order, so the paths are sorted before returning.
    CellListSupport::sortIndexPaths(out);
    return out;
}

int TableView::visibleCellCount() const { return int(indexPathsForVisibleRows().size()); }

IndexPath TableView::indexPathAt(QPoint point) const {
    if (items.empty()) return {-1, -1};
    const double y = topEdge() + point.y();
    // Points in the insets, past the content or on a header give no row.
    if (y < 0 || y >= heights.total()) return {-1, -1};
    const Item& it = items[heights.indexAt(y)];
    if (it.row < 0) return {-1, -1};
    return {it.section, it.row};
}

QRect TableView::rectForRow(const IndexPath& path) const {
    const int item = itemIndex(path);
    if (item < 0) return {};
    // The rectangle is in viewport coordinates and may lie outside the visible area.
    return QRect(0, int(std::round(heights.offset(item) - topEdge())), viewport()->width(), int(std::round(heights.height(item))));
}

QMenu* TableView::showContextMenu(const IndexPath& path, QPoint globalPosition) {
    if (!dataSource || itemIndex(path) < 0) return nullptr;
    return CellListSupport::popUpContextMenu(this, dataSource->contextMenuActions(*this, path), globalPosition);
}

void TableView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutVisibleRows();
}

void TableView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    updateScrollRange();
    layoutVisibleRows();
}

void TableView::scrollContentsBy(int, int) {
    layoutVisibleRows();
    Q_EMIT didScroll(contentOffset());
}

bool TableView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) layoutVisibleRows();
    return QAbstractScrollArea::viewportEvent(event);
}

void TableView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    // A press stops any scroll animation so the list stays under the pointer.
    if (scrollAnimation) scrollAnimation->stop();
    pressed = true;
    dragScrolling = false;
    pressPoint = event->position().toPoint();
    pressScroll = verticalScrollBar()->value();
    longPressTimer->start();
}

void TableView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed) return;
    const QPoint point = event->position().toPoint();
    if (reordering) return updateReorder(point);
    // Moving past the threshold turns the press into a drag scroll and cancels the long press.
    if (!dragScrolling && std::abs(point.y() - pressPoint.y()) > CellListSupport::dragThreshold) {
        dragScrolling = true;
        longPressTimer->stop();
        Q_EMIT willBeginDragging();
    }
    // The content follows the pointer: dragging 30 px down lowers the offset by 30.
    if (dragScrolling) verticalScrollBar()->setValue(pressScroll - (point.y() - pressPoint.y()));
}

void TableView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    longPressTimer->stop();
    const bool wasDragging = dragScrolling;
    pressed = false;
    dragScrolling = false;
    // A release during a reorder ends it instead of selecting.
    if (reordering) return endReorder();
    if (wasDragging) return;
    const IndexPath path = indexPathAt(event->position().toPoint());
    // A tap selects only when released over the same row it was pressed on.
    if (path.section < 0 || path != indexPathAt(pressPoint)) return;
    selectRow(path);
    if (dataSource) dataSource->didSelectRow(*this, path);
}

void TableView::longPressed() {
    if (!pressed || dragScrolling) return;
    const IndexPath path = indexPathAt(pressPoint);
    if (path.section < 0) return;
    // A long press reorders a movable row when reordering is on; otherwise it opens the context
    // menu and ends the press, so the release does not also select.
    if (reorderEnabled && dataSource && dataSource->canMoveRow(*this, path)) return beginReorder(path, pressPoint);
    pressed = false;
    showContextMenu(path, viewport()->mapToGlobal(pressPoint));
}

void TableView::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint point = viewport()->mapFrom(this, event->pos());
    const IndexPath path = indexPathAt(point);
    if (path.section >= 0) showContextMenu(path, event->globalPos());
}

void TableView::beginReorder(const IndexPath& path, QPoint point) {
    reordering = true;
    reorderFrom = path;
    reorderTo = path;
    // The lifted cell is the on-screen cell of the pressed row; if that row has no cell, only the
    // drop indicator moves.
    floatingCell = cellForRow(path);
    if (dataSource) dataSource->willBeginReordering(*this, path, cellForRow(path));
    if (floatingCell) {
        // The offset keeps the point grabbed under the pointer while the cell moves.
        grabOffset = point.y() - floatingCell->y();
        floatingCell->raise();
        CellListSupport::liftCell(floatingCell);
    }
    if (!dropIndicator) {
        dropIndicator = new View(viewport());
        dropIndicator->setBackgroundColor(QColor(218, 119, 87));
        dropIndicator->setCornerRadius(1.5);
    }
    updateReorder(point);
}

void TableView::updateReorder(QPoint point) {
    if (floatingCell) floatingCell->move(0, point.y() - grabOffset);
    // The target is the row of the same section under the pointer; the indicator marks the gap.
    const int section = reorderFrom.section;
    const int rows = numberOfRows(section);
    if (rows == 0) return;
    const double y = topEdge() + point.y();
    // The last row whose middle the pointer has passed, found in O(log n) so a frame of a long
    // list costs what one of a short list does.
    const int first = itemIndex({section, 0});
    const int last = itemIndex({section, rows - 1});
    // The index is clamped to this section's rows, so the pointer over other sections or the
    // header picks the nearest end.
    const int under = std::clamp(heights.indexAt(y), first, last);
    int passed = under - first;
    if (y < heights.offset(under) + heights.height(under) / 2) --passed;
    // Example with rows 0 to 4 and the moved row at 2: lower half of row 0 gives 1, upper half of
    // row 0 gives 0, upper half of row 3 gives 2, lower half of row 3 gives 3.
    int target = passed < 0 ? 0 : passed + (passed >= reorderFrom.row ? 0 : 1);
    target = std::clamp(target, 0, rows - 1);
    reorderTo = {section, target};
    const int item = itemIndex(reorderTo);
    // Moving down, the line goes under the target row; otherwise above it.
    const double lineY = target > reorderFrom.row ? heights.offset(item) + heights.height(item) : heights.offset(item);
    dropIndicator->setGeometry(12, int(lineY - topEdge()) - 1, viewport()->width() - 24, 3);
    dropIndicator->show();
    dropIndicator->raise();
}

void TableView::endReorder() {
    reordering = false;
    if (dropIndicator) dropIndicator->hide();
    CellListSupport::dropCell(floatingCell);
    floatingCell = nullptr;
    const IndexPath from = reorderFrom;
    const IndexPath to = reorderTo;
    // The data source moves the row only when the target differs; then reloadData rebuilds
    // everything from the data source.
    if (dataSource && to.isValid() && !(from == to)) dataSource->moveRow(*this, from, to);
    if (dataSource) dataSource->didEndReordering(*this);
    reloadData();
}

}  // namespace ui
