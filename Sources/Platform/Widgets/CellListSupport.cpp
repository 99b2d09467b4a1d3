/*
 * Static helpers that list-style views call for their shared chores: resetting a reused cell,
 * painting the viewport, building a long-press timer and an eased scroll animation owned by the
 * view, popping up a context menu, shadowing a cell lifted for reordering, and sorting index
 * paths. None of them keeps state between calls; each acts only on what it is given.
 */
#include "CellListSupport.h"

#include "IconRegistry.h"
#include "View.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace ui {

TableViewCell* CellListSupport::dequeueCell(ReusePool& pool, const QString& identifier, QWidget* viewport) {
    // The cast yields null when the pool hands back nothing or a widget that is not a
    // TableViewCell; such a result is returned unreset.
    auto* cell = qobject_cast<TableViewCell*>(pool.dequeue(identifier, viewport));
    if (cell) {
        cell->prepareForReuse();
        cell->setSelected(false);
    }
    return cell;
}

void CellListSupport::setViewportBackground(QAbstractScrollArea* area, const QColor& color) {
    QWidget* viewport = area->viewport();
    QPalette pal = viewport->palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::Base, color);
    viewport->setPalette(pal);
    // Only a colour with some opacity turns on auto-fill, so an alpha of 0 leaves the viewport
    // unpainted and the parent shows through.
    viewport->setAutoFillBackground(color.alpha() > 0);
}

QTimer* CellListSupport::makeLongPressTimer(QObject* owner) {
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(longPressMs);
    return timer;
}

QVariantAnimation* CellListSupport::makeScrollAnimation(QObject* owner) {
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    return animation;
}

QMenu* CellListSupport::popUpContextMenu(QWidget* owner, const std::vector<ContextMenuAction>& actions, QPoint globalPosition) {
    if (actions.empty()) return nullptr;
    auto* menu = new QMenu(owner);
    // The menu deletes itself once closed, so the returned pointer must not be kept past that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ContextMenuAction& action : actions) {
        // Destructive actions get their symbol in a fixed red; all others in black.
        const QColor tint = action.destructive ? QColor(220, 53, 69) : QColor(Qt::black);
        QAction* item = menu->addAction(action.title);
        if (!action.symbol.isEmpty()) item->setIcon(QIcon(IconRegistry::shared().symbol(action.symbol, 18, tint)));
        // The handler is copied into the lambda so it outlives the actions vector; the
        // connection's context is the owner, so it goes when the owner does, and an empty handler
        // does nothing.
        auto handler = action.handler;
        QObject::connect(item, &QAction::triggered, owner, [handler] {
            if (handler) handler();
        });
    }
    menu->popup(globalPosition);
    return menu;
}

void CellListSupport::liftCell(QWidget* cell) {
    // Widgets that are not a View get no shadow and are left as they are.
    if (auto* view = qobject_cast<View*>(cell)) view->setShadow(QColor(0, 0, 0, 90), 8, QPointF(0, 3));
}

void CellListSupport::dropCell(QWidget* cell) {
    // An invalid colour with zero blur removes the shadow set by liftCell.
    if (auto* view = qobject_cast<View*>(cell)) view->setShadow(QColor(), 0, {});
}

void CellListSupport::sortIndexPaths(std::vector<IndexPath>& paths) {
    std::sort(paths.begin(), paths.end(), [](const IndexPath& a, const IndexPath& b) {
        // Section first, then row: (0,5) comes before (1,0).
        return a.section != b.section ? a.section < b.section : a.row < b.row;
    });
}

}  // namespace ui
