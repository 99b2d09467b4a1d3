#include "EscapeKey.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>

namespace ui {

namespace {

struct Entry {
    QPointer<QWidget> widget;
    std::function<void()> action;
    std::uint64_t shownAt = 0;
};

// Watches the registered widgets for being shown, and the application for Escape presses.
class EscapeRouter : public QObject {
public:
    static EscapeRouter& shared() {
        static auto* router = [] {
            auto* made = new EscapeRouter;
            qApp->installEventFilter(made);
            return made;
        }();
        return *router;
    }

    void add(QWidget* widget, std::function<void()> action) {
        Entry& entry = entries[widget];
        if (!entry.widget) {
            entry.widget = widget;
            connect(widget, &QObject::destroyed, this, [this, widget] { entries.erase(widget); });
        }
        entry.action = std::move(action);
        entry.shownAt = widget->isVisible() ? ++clock : 0;
    }

    void remove(QWidget* widget) { entries.erase(widget); }

    void removeWithin(QWidget* root) {
        std::erase_if(entries, [root](const auto& item) {
            const QWidget* widget = item.second.widget.data();
            return !widget || widget == root || root->isAncestorOf(widget);
        });
    }

    bool escape(QWidget* window) {
        Entry* top = nullptr;
        for (auto& [widget, entry] : entries) {
            if (!entry.widget || !entry.widget->isVisible() || entry.widget->window() != window) continue;
            if (!top || entry.shownAt > top->shownAt) top = &entry;
        }
        if (!top || !top->action) return false;
        auto action = top->action;  // the action may remove its own entry
        action();
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        if (event->type() == QEvent::Show) {
            auto found = entries.find(static_cast<QWidget*>(watched));
            if (found != entries.end()) found->second.shownAt = ++clock;
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // A press travels up from the focused widget; whichever step finds something to close
            // takes it, and one that finds nothing lets it travel on.
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() && escape(static_cast<QWidget*>(watched)->window()))
                return true;
        }
        return false;
    }

private:
    std::map<QWidget*, Entry> entries;
    std::uint64_t clock = 0;
};

}  // namespace

void setEscapeAction(QWidget* widget, std::function<void()> action) {
    if (!widget) return;
    EscapeRouter::shared().add(widget, std::move(action));
}

void clearEscapeAction(QWidget* widget) { EscapeRouter::shared().remove(widget); }

void clearEscapeActionsWithin(QWidget* root) {
    if (root) EscapeRouter::shared().removeWithin(root);
}

bool handleEscape(QWidget* window) { return EscapeRouter::shared().escape(window); }

}  // namespace ui
