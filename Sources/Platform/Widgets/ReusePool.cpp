/*
 * Keeps hidden, unused cells in one list per identifier and hands the most recently returned one
 * back first; only when that list is empty does the registered factory make a new cell, parented
 * and tagged with its identifier.
 */
#include "ReusePool.h"

namespace ui {

QWidget* ReusePool::dequeue(const QString& identifier, QWidget* parent) {
    auto& list = free[identifier];
    if (!list.empty()) {
        QWidget* cell = list.back();
        list.pop_back();
        return cell;
    }
    auto factory = factories.find(identifier);
    if (factory == factories.end()) return nullptr;
    QWidget* cell = (*factory)(parent);
    if (cell) {
        cell->setParent(parent);
        cell->setProperty("ui.reuseIdentifier", identifier);
        // Counts only cells a factory made (a null from the factory is not counted), so
        // createdCount() tells how many requests reuse could not cover.
        ++created;
    }
    return cell;
}

void ReusePool::enqueue(const QString& identifier, QWidget* cell) {
    cell->hide();
    free[identifier].push_back(cell);
}

void ReusePool::clear() {
    for (auto& list : free)
        for (QWidget* cell : list) cell->deleteLater();
    free.clear();
}

}  // namespace ui
