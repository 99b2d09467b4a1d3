#pragma once

#include "IndexPath.h"
#include "ReusePool.h"
#include "TableViewCell.h"

#include <QAbstractScrollArea>
#include <QMargins>
#include <QPointer>

#include <unordered_map>
#include <vector>

class QMenu;
class QTimer;
class QVariantAnimation;

namespace ui {

class CollectionView;
class View;

enum class ScrollDirection { vertical, horizontal };

// A flow layout: items in lines along the cross axis, lines following each other along the
// scroll direction.
struct FlowLayout {
    ScrollDirection direction = ScrollDirection::vertical;
    QSizeF itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    QMarginsF sectionInset;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItems(CollectionView&, int section) = 0;
    virtual CollectionViewCell* cellForItem(CollectionView&, const IndexPath& indexPath) = 0;
    // The size of an item; an empty size uses the layout's itemSize.
    virtual QSizeF sizeForItem(CollectionView&, const IndexPath&) { return {}; }
    virtual void didSelectItem(CollectionView&, const IndexPath&) {}
    virtual void didDeselectItem(CollectionView&, const IndexPath&) {}
    virtual std::vector<ContextMenuAction> contextMenuActions(CollectionView&, const IndexPath&) { return {}; }
    virtual bool canMoveItem(CollectionView&, const IndexPath&) { return false; }
    virtual void moveItem(CollectionView&, const IndexPath& /*from*/, const IndexPath& /*to*/) {}
    virtual void didEndReordering(CollectionView&) {}
};

// A virtualised grid or strip of cells in a flow layout, scrolling vertically or horizontally,
// optionally by whole pages. Only the cells in the viewport are built; others are reused.
class CollectionView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CollectionView(QWidget* parent = nullptr);
    ~CollectionView() override;

    void setDataSource(CollectionViewDataSource* source);
    void setFlowLayout(const FlowLayout& layout);
    const FlowLayout& flowLayout() const { return flow; }
    void setPagingEnabled(bool enabled) { paging = enabled; }
    void setReorderEnabled(bool enabled) { reorderEnabled = enabled; }
    // Off: the wheel does not scroll it and goes on to the enclosing scroll area.
    void setScrollEnabled(bool enabled) { scrollEnabled = enabled; }
    // On (a sideways strip inside a vertical page): a purely vertical wheel turn goes on to the
    // enclosing scroll area instead of moving the strip.
    void setPassesVerticalWheel(bool passes) { passesVerticalWheel = passes; }
    void setBackgroundColor(const QColor& color);

    void registerCell(const QString& identifier, ReusePool::Factory factory);
    template <class T>
    void registerCell() {
        registerCell(cellIdentifier<T>(), [](QWidget* parent) { return new T(parent); });
    }
    CollectionViewCell* dequeueReusableCell(const QString& identifier);
    template <class T>
    T* dequeueCell() {
        return qobject_cast<T*>(dequeueReusableCell(cellIdentifier<T>()));
    }

    void reloadData();
    int numberOfSections() const { return int(sectionCounts.size()); }
    int numberOfItems(int section) const;

    // Scrolls an item into view: centred along the scroll direction when centered, else just
    // enough to show it.
    void scrollToItem(const IndexPath& indexPath, bool centered, bool animated);
    QPointF contentOffset() const;
    void setContentOffset(QPointF offset, bool animated = false);
    QSizeF contentSize() const { return content; }
    // The page shown (paging: viewport-sized pages along the scroll direction).
    int currentPage() const;

    // One item at most is selected; selecting another deselects it. Cells show it (setSelected).
    void selectItem(const IndexPath& indexPath);
    void deselectItem();
    IndexPath selectedItem() const { return selected; }

    CollectionViewCell* cellForItem(const IndexPath& indexPath) const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    int builtCellCount() const { return pool.createdCount(); }
    QRectF frameForItem(const IndexPath& indexPath) const;  // in content coordinates
    IndexPath indexPathAt(QPoint viewportPoint) const;
    QMenu* showContextMenu(const IndexPath& indexPath, QPoint globalPosition);
    void layoutVisibleItems();

Q_SIGNALS:
    // After a scroll settles (a page snap, a wheel turn or a drag ends): the page now shown.
    void didEndScrolling(int page);
    void willBeginDragging();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Item {
        IndexPath path;
        QRectF frame;
    };
    void computeFrames();
    void updateScrollRanges();
    void settle();
    int itemIndex(const IndexPath& path) const;
    void longPressed();
    bool horizontal() const { return flow.direction == ScrollDirection::horizontal; }

    CollectionViewDataSource* dataSource = nullptr;
    FlowLayout flow;
    ReusePool pool;
    std::vector<Item> items;
    std::vector<int> sectionStart;
    std::vector<int> sectionCounts;
    QSizeF content;
    std::unordered_map<int, QWidget*> visible;
    bool paging = false;
    bool scrollEnabled = true;
    bool passesVerticalWheel = false;
    bool layingOut = false;
    IndexPath selected{-1, -1};
    QVariantAnimation* scrollAnimation = nullptr;
    QTimer* settleTimer = nullptr;

    QPoint pressPoint;
    QPoint pressScroll;
    bool pressed = false;
    bool dragScrolling = false;
    QTimer* longPressTimer = nullptr;
    bool reorderEnabled = false;
    bool reordering = false;
    IndexPath reorderFrom{-1, -1};
    QPointer<QWidget> floatingCell;
    QPoint grabOffset;
};

}  // namespace ui
