#include "EscapeKey.h"

#include "LayerFocus.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace ui {

namespace {

struct Entry {
    QPointer<QWidget> widget;
    std::function<void()> action;
    std::uint64_t shownAt = 0;
};

struct BackEntry {
    QPointer<QWidget> screen;
    std::function<bool()> action;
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

    void addBack(QWidget* screen, std::function<bool()> action) {
        BackEntry& entry = backs[screen];
        if (!entry.screen) {
            entry.screen = screen;
            connect(screen, &QObject::destroyed, this, [this, screen] { backs.erase(screen); });
        }
        entry.action = std::move(action);
        entry.shownAt = screen->isVisible() ? ++clock : 0;
    }

    // Goes back on the innermost screen shown in the window that has a way back (a screen pushed
    // inside a tab before the tab's own stack); false when none went back.
    bool goBack(QWidget* window) {
        struct Shown {
            int depth;
            std::uint64_t shownAt;
            std::function<bool()> action;
        };
        std::vector<Shown> shown;
        for (auto& [screen, entry] : backs) {
            if (!entry.screen || !entry.screen->isVisible() || entry.screen->window() != window) continue;
            int depth = 0;
            for (const QWidget* w = entry.screen; w; w = w->parentWidget()) ++depth;
            shown.push_back({depth, entry.shownAt, entry.action});
        }
        std::sort(shown.begin(), shown.end(),
                  [](const Shown& a, const Shown& b) { return a.depth != b.depth ? a.depth > b.depth : a.shownAt > b.shownAt; });
        // An action may go back, which changes the screens and their entries: the actions are copies.
        for (const Shown& screen : shown)
            if (screen.action && screen.action()) return true;
        return false;
    }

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
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            auto found = entries.find(widget);
            if (found != entries.end()) found->second.shownAt = ++clock;
            auto back = backs.find(widget);
            if (back != backs.end()) back->second.shownAt = ++clock;
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Escape || key->isAutoRepeat()) return false;
            // A press travels up from the focused widget; whichever step finds something to close
            // takes it, and one that finds nothing lets it travel on.
            if (escape(widget->window())) return true;
            // Up at the window, with nothing to close and no layer holding the keys, it goes back.
            if (widget->isWindow() && !isLayerShown(widget) && goBack(widget)) return true;
        }
        return false;
    }

private:
    std::map<QWidget*, Entry> entries;
    std::map<QWidget*, BackEntry> backs;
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

void setBackAction(QWidget* screen, std::function<bool()> action) {
    if (!screen) return;
    EscapeRouter::shared().addBack(screen, std::move(action));
}

}  // namespace ui
