#pragma once

#include "IndexPath.h"
#include "ReusePool.h"
#include "TableViewCell.h"

#include <QColor>
#include <QPoint>

#include <vector>

class QAbstractScrollArea;
class QMenu;
class QObject;
class QTimer;
class QVariantAnimation;
class QWidget;

namespace ui {

// What the table and the collection view share: cell reuse, the look of the viewport, the
// timers and animation of touch-like scrolling, the context menu and the lifted reorder cell.
class CellListSupport {
public:
    // How far a press may move before it scrolls instead of selecting, and how long it must
    // hold still to count as a long press.
    static constexpr int dragThreshold = 8;
    static constexpr int longPressMs = 500;

    // A cell from the pool, reset for a new index path (prepareForReuse, not selected).
    static TableViewCell* dequeueCell(ReusePool& pool, const QString& identifier, QWidget* viewport);
    // Fills the viewport with the colour; a transparent colour lets the parent show through.
    static void setViewportBackground(QAbstractScrollArea* area, const QColor& color);
    // A single-shot long-press timer owned by the view; the caller connects its timeout.
    static QTimer* makeLongPressTimer(QObject* owner);
    // The eased animation of an animated scroll; the caller connects its values.
    static QVariantAnimation* makeScrollAnimation(QObject* owner);
    // A menu of the actions popped up at a global position; null when there are none.
    static QMenu* popUpContextMenu(QWidget* owner, const std::vector<ContextMenuAction>& actions, QPoint globalPosition);
    // The shadow of a cell lifted for reordering, and its removal when it is put down.
    static void liftCell(QWidget* cell);
    static void dropCell(QWidget* cell);
    static void sortIndexPaths(std::vector<IndexPath>& paths);
};

}  // namespace ui
