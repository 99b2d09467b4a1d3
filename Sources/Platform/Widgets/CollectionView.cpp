/*
 * Lays the data source's items out in flow-layout lines, keeping every frame in content
 * coordinates, and builds widgets only for the items that meet the viewport, returning the rest to
 * the reuse pool. reloadData rebuilds the item list, then computeFrames sets frames and scroll
 * ranges, then layoutVisibleItems places the cells; the hidden scroll bars hold the offset, and
 * every change of their value comes back through scrollContentsBy to lay the cells out again. A
 * press either drags the content, selects on release, or, held still, starts a reorder or opens
 * the context menu; wheel turns and drag ends go through settle, which snaps to a page when paging
 * is on and emits didEndScrolling.
 */
#include "CollectionView.h"

#include "CellListSupport.h"
#include "KeyScrolling.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace ui {

CollectionView::CollectionView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The hidden scroll bars still store the offset and its range.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundColor(Qt::transparent);
    longPressTimer = CellListSupport::makeLongPressTimer(this);
    connect(longPressTimer, &QTimer::timeout, this, &CollectionView::longPressed);
    settleTimer = new QTimer(this);
    settleTimer->setSingleShot(true);
    // Each wheel event restarts this timer, so settle runs only after a 150 ms pause in the
    // turning.
    settleTimer->setInterval(150);
    connect(settleTimer, &QTimer::timeout, this, &CollectionView::settle);
    enableKeyScrolling(this);
}

CollectionView::~CollectionView() { pool.clear(); }

void CollectionView::setDataSource(CollectionViewDataSource* source) {
    dataSource = source;
    reloadData();
}

void CollectionView::setFlowLayout(const FlowLayout& layout) {
    flow = layout;
    reloadData();
}

void CollectionView::setBackgroundColor(const QColor& color) {
    CellListSupport::setViewportBackground(this, color);
}

void CollectionView::registerCell(const QString& identifier, ReusePool::Factory factory) {
    pool.registerFactory(identifier, std::move(factory));
}

CollectionViewCell* CollectionView::dequeueReusableCell(const QString& identifier) {
    return CellListSupport::dequeueCell(pool, identifier, viewport());
}

int CollectionView::numberOfItems(int section) const {
    // Any section outside the current counts has 0 items.
    return section >= 0 && section < int(sectionCounts.size()) ? sectionCounts[section] : 0;
}

int CollectionView::itemIndex(const IndexPath& path) const {
    // -1 marks any path outside the current counts, and callers use it as the validity test.
    // Otherwise the flat index is the section's start plus the row: with sections of 3 and 4
    // items, starts are 0 and 3, so (1,2) maps to 5.
    if (path.section < 0 || path.section >= int(sectionCounts.size()) || path.row < 0 || path.row >= sectionCounts[path.section]) return -1;
    return sectionStart[path.section] + path.row;
}

void CollectionView::reloadData() {
    // Every shown cell goes back to the pool before items is cleared, because the keys of visible
    // are indices into the old item list.
    for (auto& [index, widget] : visible) pool.enqueue(widget->property("ui.reuseIdentifier").toString(), widget);
    visible.clear();
    items.clear();
    sectionStart.clear();
    // The selection survives a reload only if its path is still in range afterwards.
    const IndexPath keep = selected;
    sectionCounts.clear();
    const int sections = dataSource ? dataSource->numberOfSections(*this) : 0;
    for (int s = 0; s < sections; ++s) {
        sectionStart.push_back(int(items.size()));
        const int count = std::max(0, dataSource->numberOfItems(*this, s));
        sectionCounts.push_back(count);
        // Frames stay empty here and are filled in by computeFrames.
        for (int i = 0; i < count; ++i) items.push_back({{s, i}, {}});
    }
    if (itemIndex(keep) < 0) selected = {-1, -1};
    computeFrames();
    layoutVisibleItems();
}

void CollectionView::computeFrames() {
    const QSizeF view = viewport()->size();
    const bool across = horizontal();
    // Lines run across the scroll direction; "cross" is the room a line has for items.
    double main = 0;
    for (int s = 0; s < int(sectionCounts.size()); ++s) {
        const QMarginsF inset = flow.sectionInset;
        const double crossRoom = across ? view.height() - inset.top() - inset.bottom() : view.width() - inset.left() - inset.right();
        main += across ? inset.left() : inset.top();
        double cross = 0;
        double lineThickness = 0;
        for (int i = 0; i < sectionCounts[s]; ++i) {
            Item& item = items[sectionStart[s] + i];
            QSizeF size = dataSource->sizeForItem(*this, item.path);
            // An empty size from the data source falls back to the layout's itemSize.
            if (size.isEmpty()) size = flow.itemSize;
            const double itemCross = across ? size.height() : size.width();
            const double itemMain = across ? size.width() : size.height();
            // Wrap when the item would overflow the room by more than half a point; the cross > 0
            // test puts an oversized item alone on its line instead of leaving an empty line.
            // Example: room 300, items 100 wide, spacing 10: after two items cross is 220, and 220
            // + 100 = 320 > 300.5, so the third starts a new line.
            if (cross > 0 && cross + itemCross > crossRoom + 0.5) {
                // The next line starts past the thickest item of this one plus the line spacing.
                main += lineThickness + flow.minimumLineSpacing;
                cross = 0;
                lineThickness = 0;
            }
            const double crossStart = (across ? inset.top() : inset.left()) + cross;
            item.frame = across ? QRectF(main, crossStart, size.width(), size.height())
                                : QRectF(crossStart, main, size.width(), size.height());
            cross += itemCross + flow.minimumInteritemSpacing;
            lineThickness = std::max(lineThickness, itemMain);
        }
        main += lineThickness + (across ? inset.right() : inset.bottom());
    }
    // On the cross axis the content matches the viewport, so there is never anything to scroll
    // that way.
    content = across ? QSizeF(main, view.height()) : QSizeF(view.width(), main);
    updateScrollRanges();
}

void CollectionView::updateScrollRanges() {
    // Blocking the scroll bars' signals keeps a value clamped by the new range from reaching
    // scrollContentsBy while the frames are being updated.
    QSignalBlocker h(horizontalScrollBar());
    QSignalBlocker v(verticalScrollBar());
    // The maximum is the overflow rounded up, never below 0.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(content.width() - viewport()->width()))));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(content.height() - viewport()->height()))));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
}

QPointF CollectionView::contentOffset() const { return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()); }

void CollectionView::setContentOffset(QPointF offset, bool animated) {
    if (scrollAnimation) scrollAnimation->stop();
    // The target is rounded and clamped to the scroll ranges, so an offset past the content stops
    // at its edge.
    const QPoint target(std::clamp(int(std::round(offset.x())), 0, horizontalScrollBar()->maximum()),
                        std::clamp(int(std::round(offset.y())), 0, verticalScrollBar()->maximum()));
    if (!animated) {
        horizontalScrollBar()->setValue(target.x());
        verticalScrollBar()->setValue(target.y());
        // Laid out directly because setValue with an unchanged value does not reach
        // scrollContentsBy.
        layoutVisibleItems();
        return;
    }
    // The animation is made once and reused; its values move the scroll bars, and those changes
    // relay the cells out through scrollContentsBy.
    if (!scrollAnimation) {
        scrollAnimation = CellListSupport::makeScrollAnimation(this);
        connect(scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            const QPointF p = v.toPointF();
            horizontalScrollBar()->setValue(int(std::round(p.x())));
            verticalScrollBar()->setValue(int(std::round(p.y())));
        });
        // When an animated scroll runs to its end it reports the page, which is how settle's page
        // snap emits once it has finished.
        connect(scrollAnimation, &QVariantAnimation::finished, this, [this] { Q_EMIT didEndScrolling(currentPage()); });
    }
    scrollAnimation->setStartValue(contentOffset());
    scrollAnimation->setEndValue(QPointF(target));
    scrollAnimation->start();
}

int CollectionView::currentPage() const {
    // The offset in viewport lengths, rounded: offset 450 in a 300-wide viewport gives round(1.5)
    // = 2. A zero-sized viewport gives page 0.
    if (horizontal()) return viewport()->width() > 0 ? int(std::round(contentOffset().x() / viewport()->width())) : 0;
    return viewport()->height() > 0 ? int(std::round(contentOffset().y() / viewport()->height())) : 0;
}

void CollectionView::scrollToItem(const IndexPath& path, bool centered, bool animated) {
    const int index = itemIndex(path);
    if (index < 0) return;
    const QRectF frame = items[index].frame;
    QPointF offset = contentOffset();
    if (horizontal()) {
        // Centred puts the item's centre at the viewport's centre. Otherwise the clamp keeps the
        // offset when the item is already in full view and moves just to the nearer edge when it
        // is not: viewport 300, frame 400–500, offset 0 gives clamp(0, 200, 400) = 200.
        offset.setX(centered ? frame.center().x() - viewport()->width() / 2.0
                             : std::clamp(offset.x(), frame.right() - viewport()->width(), frame.left()));
    } else {
        offset.setY(centered ? frame.center().y() - viewport()->height() / 2.0
                             : std::clamp(offset.y(), frame.bottom() - viewport()->height(), frame.top()));
    }
    setContentOffset(offset, animated);
}

void CollectionView::layoutVisibleItems() {
    // A call made while a layout is running returns at once; while the view is hidden nothing is
    // built, and showEvent lays out again.
    if (layingOut || !dataSource || !isVisible()) return;
    layingOut = true;
    const QRectF window(contentOffset(), QSizeF(viewport()->size()));
    std::unordered_map<int, QWidget*> shown;
    std::vector<int> needed;
    for (int i = 0; i < int(items.size()); ++i) {
        if (!items[i].frame.intersects(window)) continue;
        auto found = visible.find(i);
        if (found != visible.end()) {
            shown.emplace(i, found->second);
            // Erasing the matched entries leaves in visible only the cells whose items have left
            // the window.
            visible.erase(found);
        } else {
            needed.push_back(i);
        }
    }
    // Cells leaving the viewport go back first so the ones coming in reuse them.
    for (auto& [index, widget] : visible) {
        // The cell lifted for reordering stays shown even when its item scrolls out of the window,
        // so the drag keeps hold of it.
        if (widget == floatingCell) {
            shown.emplace(index, widget);
            continue;
        }
        pool.enqueue(widget->property("ui.reuseIdentifier").toString(), widget);
    }
    for (int i : needed) {
        QWidget* cell = dataSource->cellForItem(*this, items[i].path);
        // A null cell from the data source is replaced with an empty widget so the item still has
        // one.
        if (!cell) cell = new QWidget(viewport());
        cell->setParent(viewport());
        // Newly placed cells take their selection from selected.
        if (auto* item = qobject_cast<CollectionViewCell*>(cell)) item->setSelected(items[i].path == selected);
        shown.emplace(i, cell);
    }
    for (auto& [index, widget] : shown) {
        // The lifted cell follows the pointer, not its item's frame.
        if (widget == floatingCell) continue;
        // Shifted by the offset into viewport coordinates: an item at y 500 with offset 450 lands
        // at y 50.
        widget->setGeometry(items[index].frame.translated(-window.topLeft()).toRect());
        widget->show();
    }
    visible = std::move(shown);
    layingOut = false;
}

void CollectionView::selectItem(const IndexPath& path) {
    // An invalid path clears the selection. Only shown cells are updated here; cells built later
    // get it in layoutVisibleItems, and no data source callback is made.
    selected = itemIndex(path) >= 0 ? path : IndexPath{-1, -1};
    for (auto& [index, widget] : visible)
        if (auto* cell = qobject_cast<CollectionViewCell*>(widget)) cell->setSelected(items[index].path == selected);
}

void CollectionView::deselectItem() { selectItem({-1, -1}); }

CollectionViewCell* CollectionView::cellForItem(const IndexPath& path) const {
    // An invalid path gives -1, which is never a key, so it yields null, as does an item that is
    // not shown.
    auto found = visible.find(itemIndex(path));
    return found == visible.end() ? nullptr : qobject_cast<CollectionViewCell*>(found->second);
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> out;
    for (auto& [index, widget] : visible) out.push_back(items[index].path);
    // visible is unordered, so the paths are sorted by section and row.
    CellListSupport::sortIndexPaths(out);
    return out;
}

QRectF CollectionView::frameForItem(const IndexPath& path) const {
    const int index = itemIndex(path);
    return index < 0 ? QRectF() : items[index].frame;
}

IndexPath CollectionView::indexPathAt(QPoint point) const {
    // The viewport point is moved into content coordinates; the first frame containing it wins,
    // and a gap gives (-1,-1).
    const QPointF at = contentOffset() + point;
    for (const Item& item : items)
        if (item.frame.contains(at)) return item.path;
    return {-1, -1};
}

QMenu* CollectionView::showContextMenu(const IndexPath& path, QPoint globalPosition) {
    // No data source or an invalid path gives null; popUpContextMenu also returns null for an
    // empty action list.
    if (!dataSource || itemIndex(path) < 0) return nullptr;
    return CellListSupport::popUpContextMenu(this, dataSource->contextMenuActions(*this, path), globalPosition);
}

void CollectionView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Line wrapping depends on the viewport size, so every frame is recomputed.
    computeFrames();
    layoutVisibleItems();
}

void CollectionView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Cells were not built while hidden, so showing builds them.
    computeFrames();
    layoutVisibleItems();
}

// The deltas are unused; the cells are placed from the scroll bars' current values.
void CollectionView::scrollContentsBy(int, int) { layoutVisibleItems(); }

void CollectionView::settle() {
    // Nothing settles while a press is held; the release of a drag calls settle itself.
    if (pressed) return;
    if (paging) {
        const QSizeF page = viewport()->size();
        QPointF target = contentOffset();
        // Snaps to the nearest page: x 420 in a 300-wide viewport gives round(1.4) × 300 = 300.
        if (horizontal()) target.setX(std::round(target.x() / page.width()) * page.width());
        else target.setY(std::round(target.y() / page.height()) * page.height());
        if (target != contentOffset()) return setContentOffset(target, true);  // emits when the snap ends
    }
    Q_EMIT didEndScrolling(currentPage());
}

void CollectionView::wheelEvent(QWheelEvent* event) {
    // Without pixel deltas the angle delta is halved, so one 120-unit wheel notch moves 60 points.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 2 : event->pixelDelta();
    // An ignored event goes on to the parent scroll area.
    if (!scrollEnabled || (passesVerticalWheel && horizontal() && delta.x() == 0)) {
        event->ignore();
        return;
    }
    // A horizontal view uses the sideways delta when there is one and the vertical one otherwise.
    const int step = horizontal() ? (delta.x() != 0 ? delta.x() : delta.y()) : delta.y();
    if (horizontal()) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step);
    else verticalScrollBar()->setValue(verticalScrollBar()->value() - step);
    settleTimer->start();
    event->accept();
}

void CollectionView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press stops a running animated scroll so the content stays where it was grabbed.
    if (scrollAnimation) scrollAnimation->stop();
    pressed = true;
    dragScrolling = false;
    pressPoint = event->position().toPoint();
    pressScroll = contentOffset().toPoint();
    longPressTimer->start();
}

void CollectionView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed) return;
    const QPoint point = event->position().toPoint();
    if (reordering) {
        if (floatingCell) floatingCell->move(point - grabOffset);
        return;
    }
    const QPoint moved = point - pressPoint;
    // Only movement along the scroll direction counts; once past the threshold the press becomes a
    // drag and can no longer be a long press.
    if (!dragScrolling && (horizontal() ? std::abs(moved.x()) : std::abs(moved.y())) > CellListSupport::dragThreshold) {
        dragScrolling = true;
        longPressTimer->stop();
        Q_EMIT willBeginDragging();
    }
    if (dragScrolling) {
        // The offset is the one at press time minus the movement, so the content follows the
        // pointer; setValue keeps it inside the range.
        if (horizontal()) horizontalScrollBar()->setValue(pressScroll.x() - moved.x());
        else verticalScrollBar()->setValue(pressScroll.y() - moved.y());
    }
}

void CollectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    longPressTimer->stop();
    // Read before the flag is reset below.
    const bool wasDragging = dragScrolling;
    pressed = false;
    dragScrolling = false;
    const QPoint point = event->position().toPoint();
    if (reordering) {
        reordering = false;
        CellListSupport::dropCell(floatingCell);
        floatingCell = nullptr;
        IndexPath to = indexPathAt(point);
        // Moves only happen within one section; a drop on another section or a gap moves nothing,
        // yet didEndReordering is still called and the reload rebuilds from the source.
        if (to.section != reorderFrom.section) to = {-1, -1};
        if (dataSource && to.isValid() && !(to == reorderFrom)) dataSource->moveItem(*this, reorderFrom, to);
        if (dataSource) dataSource->didEndReordering(*this);
        reloadData();
        return;
    }
    // A drag's end settles at once rather than waiting for the settle timer.
    if (wasDragging) return settle();
    const IndexPath path = indexPathAt(point);
    // A tap selects only when release and press land on the same item.
    if (path.section < 0 || !(path == indexPathAt(pressPoint)) || !dataSource) return;
    const IndexPath previous = selected;
    selectItem(path);
    // The previous item is reported as deselected only when it differs, so tapping the selected
    // item again just calls didSelectItem.
    if (previous.section >= 0 && !(previous == path)) dataSource->didDeselectItem(*this, previous);
    dataSource->didSelectItem(*this, path);
}

void CollectionView::longPressed() {
    // A drag that has started cancels the long press.
    if (!pressed || dragScrolling) return;
    const IndexPath path = indexPathAt(pressPoint);
    if (path.section < 0) return;
    if (reorderEnabled && dataSource && dataSource->canMoveItem(*this, path)) {
        reordering = true;
        reorderFrom = path;
        // floatingCell stays null when the item is not shown as a CollectionViewCell; the reorder
        // still runs and the release still reports its end.
        floatingCell = cellForItem(path);
        if (floatingCell) {
            // Keeps the grabbed point under the pointer as mouseMoveEvent moves the cell.
            grabOffset = pressPoint - floatingCell->pos();
            floatingCell->raise();
            CellListSupport::liftCell(floatingCell);
        }
        return;
    }
    // Clearing pressed stops later moves from scrolling the content.
    pressed = false;
    showContextMenu(path, viewport()->mapToGlobal(pressPoint));
}

void CollectionView::contextMenuEvent(QContextMenuEvent* event) {
    // The event position is in the scroll area's coordinates; indexPathAt expects viewport
    // coordinates.
    const IndexPath path = indexPathAt(viewport()->mapFrom(this, event->pos()));
    if (path.section >= 0) showContextMenu(path, event->globalPos());
}

}  // namespace ui
