#pragma once

#include "HeightIndex.h"
#include "IndexPath.h"
#include "ReusePool.h"
#include "TableViewCell.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>
#include <unordered_map>
#include <vector>

class QMenu;
class QVariantAnimation;

namespace ui {

class TableView;
class View;

// What a table shows and how it reacts. Row heights are automatic (the cell's heightForWidth)
// unless heightForRow gives one.
class TableViewDataSource {
public:
    static constexpr double automaticDimension = -1;
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int section) = 0;
    virtual TableViewCell* cellForRow(TableView&, const IndexPath& indexPath) = 0;
    virtual double heightForRow(TableView&, const IndexPath&) { return automaticDimension; }
    // A new header view for the section (the table owns it), or null for none.
    virtual QWidget* viewForHeader(TableView&, int) { return nullptr; }
    virtual double heightForHeader(TableView&, int) { return 0; }
    virtual void didSelectRow(TableView&, const IndexPath&) {}
    virtual std::vector<ContextMenuAction> contextMenuActions(TableView&, const IndexPath&) { return {}; }
    virtual bool canMoveRow(TableView&, const IndexPath&) { return false; }
    // The row lifts under the pointer: its cell may change its look for the drag.
    virtual void willBeginReordering(TableView&, const IndexPath&, TableViewCell*) {}
    virtual void moveRow(TableView&, const IndexPath& /*from*/, const IndexPath& /*to*/) {}
    virtual void didEndReordering(TableView&) {}
};

// A virtualised vertical list: sections with headers, self-sizing rows whose heights are
// measured once when they first show and kept, and only the cells in the viewport built (cells
// leaving it go back to the reuse pool). Rows can be selected, scrolled to, long-pressed or
// right-clicked for a context menu, and dragged to a new place when reordering is on.
class TableView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource* source);

    void registerCell(const QString& identifier, ReusePool::Factory factory);
    template <class T>
    void registerCell() {
        registerCell(cellIdentifier<T>(), [](QWidget* parent) { return new T(parent); });
    }
    TableViewCell* dequeueReusableCell(const QString& identifier);
    // The reused cell cast to T; null when the cell registered under T's name is another type.
    template <class T>
    T* dequeueCell() {
        return qobject_cast<T*>(dequeueReusableCell(cellIdentifier<T>()));
    }

    void reloadData();
    void setEstimatedRowHeight(double height) { estimatedHeight = height; }
    void setBackgroundColor(const QColor& color);
    void setShowsVerticalScrollIndicator(bool shows);
    void setContentInsets(double top, double bottom);
    void setReorderEnabled(bool enabled) { reorderEnabled = enabled; }

    int numberOfSections() const { return int(sectionRows.size()); }
    int numberOfRows(int section) const;

    void scrollToRow(const IndexPath& indexPath, ScrollPosition position, bool animated);
    double contentOffset() const;
    void setContentOffset(double offset, bool animated = false);
    double contentHeight() const;

    void selectRow(const IndexPath& indexPath);
    void deselectRow();
    IndexPath selectedRow() const { return selected; }

    TableViewCell* cellForRow(const IndexPath& indexPath) const;  // visible cells only
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    int visibleCellCount() const;
    int builtCellCount() const { return pool.createdCount(); }
    IndexPath indexPathAt(QPoint viewportPoint) const;
    QRect rectForRow(const IndexPath& indexPath) const;  // in viewport coordinates

    // Builds the context menu of a row and pops it up at a global position (null: no actions).
    QMenu* showContextMenu(const IndexPath& indexPath, QPoint globalPosition);
    // Places and builds the rows in the viewport now (normally done on scroll and resize).
    void layoutVisibleRows();

Q_SIGNALS:
    void didScroll(double offset);
    void willBeginDragging();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Item {
        int section;
        int row;  // -1: the section's header
    };
    int itemIndex(const IndexPath& indexPath) const;
    void measure(int item, QWidget* widget);
    QWidget* buildItem(int item);
    void recycle(int item, QWidget* widget);
    // One layout at the current offset; true when it moved the offset, so the rows must be laid out again.
    bool layoutPass();
    void updateScrollRange();
    void longPressed();
    void beginReorder(const IndexPath& indexPath, QPoint viewportPoint);
    void updateReorder(QPoint viewportPoint);
    void endReorder();
    double topEdge() const;

    TableViewDataSource* dataSource = nullptr;
    ReusePool pool;
    std::vector<Item> items;
    std::vector<int> sectionStart;
    std::vector<int> sectionRows;
    std::vector<char> hasHeader;
    HeightIndex heights;
    std::vector<char> measured;
    std::unordered_map<int, QWidget*> visible;
    double estimatedHeight = 44;
    double insetTop = 0;
    double insetBottom = 0;
    double measuredWidth = -1;
    int firstVisible = 0;
    bool layingOut = false;
    bool layoutQueued = false;
    IndexPath selected{-1, -1};
    QVariantAnimation* scrollAnimation = nullptr;

    // Touch-like handling: press, drag to scroll, long press, reorder.
    QPoint pressPoint;
    int pressScroll = 0;
    bool pressed = false;
    bool dragScrolling = false;
    QTimer* longPressTimer = nullptr;
    bool reorderEnabled = false;
    bool reordering = false;
    IndexPath reorderFrom{-1, -1};
    IndexPath reorderTo{-1, -1};
    QPointer<QWidget> floatingCell;
    int grabOffset = 0;
    View* dropIndicator = nullptr;
};

}  // namespace ui
