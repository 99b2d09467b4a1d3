#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace ui {

// Cells kept for reuse by identifier (the cell's class name). A factory registered under an
// identifier makes a new cell when none is free.
class ReusePool {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    void registerFactory(const QString& identifier, Factory factory) { factories.insert(identifier, std::move(factory)); }
    bool isRegistered(const QString& identifier) const { return factories.contains(identifier); }
    // A free cell, or a new one from the factory; null for an unknown identifier.
    QWidget* dequeue(const QString& identifier, QWidget* parent);
    void enqueue(const QString& identifier, QWidget* cell);
    int createdCount() const { return created; }
    void clear();

private:
    QHash<QString, Factory> factories;
    QHash<QString, std::vector<QWidget*>> free;
    int created = 0;
};

}  // namespace ui
