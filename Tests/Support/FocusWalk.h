#pragma once

#include "EventLoop.h"
#include "KeyboardInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

// Walks the Tab order of what holds the keys in a window, as a person at the keyboard does, and
// checks every stop: it looks different while it has the focus than once Tab has left it, and
// it takes Space itself rather than letting the key travel on to what holds it.
namespace focuswalk {

struct Stop {
    QString path;  // the stop's place in the window's tree, the same in every opening
    QString name;  // what it is, for messages
    bool showsFocus = false;
    bool takesSpace = false;
};

// How to reach what is walked: `open` shows it with the keys in it, from the state `reset`
// leaves (whatever the last Space opened closed again).
struct Road {
    QWidget* window = nullptr;
    std::function<void()> reset;
    std::function<void()> open;
};

// Each step names the widget's class and its place among the shown siblings of that class: a
// screen pushed again, or a popup made again, has the path the one before it had.
inline QString pathOf(const QWidget* widget) {
    QString path;
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        int index = 0;
        for (const QObject* sibling : w->parentWidget()->children()) {
            if (sibling == w) break;
            const auto* other = qobject_cast<const QWidget*>(sibling);
            if (other && !other->isHidden() && other->metaObject() == w->metaObject()) ++index;
        }
        path.prepend(QStringLiteral("/%1#%2").arg(QString::fromLatin1(w->metaObject()->className())).arg(index));
    }
    return path;
}

inline QString nameOf(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    QString label = widget->accessibleName();
    if (label.isEmpty())
        if (auto* button = qobject_cast<const QAbstractButton*>(widget)) label = button->text();
    if (label.isEmpty()) label = widget->objectName();
    return label.isEmpty() ? name : name + QStringLiteral(" \"") + label + QStringLiteral("\"");
}

inline void settle(QWidget* window) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    waitUntil([window] { return !animationsRunning(window); }, 3000);
    QCoreApplication::processEvents();
}

// The part of the window the widget covers, as it shows now.
inline QRect placeOf(QWidget* window, const QWidget* widget) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()) & window->rect();
}

// A stop with no room in the window has no look at all: its focus cannot be seen.
inline QImage look(QWidget* window, const QRect& place) { return place.isEmpty() ? QImage() : window->grab(place).toImage(); }

// Who received a Space press, in order: the focused widget first, then each that it travelled on to.
class SpaceWatch : public QObject {
public:
    std::vector<const QObject*> receivers;  // only compared: a Space may close what it went to
    SpaceWatch() { qApp->installEventFilter(this); }
    ~SpaceWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && watched->isWidgetType())
            receivers.emplace_back(watched);
        return false;
    }
};

// Every stop of the Tab order, from the one that has the focus on opening round to it again.
inline std::vector<Stop> walk(const Road& road, int limit = 60) {
    QWidget* window = road.window;
    // A steady caret: a text field shows its focus the same whenever it is looked at.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    std::vector<Stop> stops;
    road.reset();
    road.open();
    settle(window);
    QPointer<QWidget> current = QApplication::focusWidget();
    if (!current) {
        QApplication::setCursorFlashTime(flashTime);
        return stops;
    }
    stops.push_back({pathOf(current), nameOf(current)});
    // The first stop's focus came with the opening; it is judged when Tab comes round to it.
    QImage focusedLook;
    QImage firstWithout;
    for (int step = 0; step < limit; ++step) {
        const QRect place = placeOf(window, current);
        keyboard::press(window, Qt::Key_Tab);
        settle(window);
        QWidget* next = QApplication::focusWidget();
        if (!next) break;
        if (next == current) {
            // The only stop: Tab gives it the focus again; without it, it must look otherwise.
            focusedLook = look(window, place);
            next->clearFocus();
            settle(window);
            stops.back().showsFocus = !focusedLook.isNull() && focusedLook != look(window, place);
            break;
        }
        const QImage without = look(window, place);
        if (stops.size() == 1) firstWithout = without;
        else stops.back().showsFocus = !focusedLook.isNull() && focusedLook != without;
        const QString path = pathOf(next);
        if (path == stops.front().path) {
            const QImage withFocus = look(window, placeOf(window, next));
            stops.front().showsFocus = !withFocus.isNull() && withFocus != firstWithout;
            break;
        }
        // A round that does not come back to the first stop ends at its first repeat.
        if (std::any_of(stops.begin(), stops.end(), [&](const Stop& seen) { return seen.path == path; })) break;
        stops.push_back({path, nameOf(next)});
        focusedLook = look(window, placeOf(window, next));
        current = next;
    }

    // Space at each stop, each from a fresh opening.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        road.reset();
        road.open();
        settle(window);
        for (std::size_t k = 0; k < i; ++k) {
            keyboard::press(window, Qt::Key_Tab);
            settle(window);
        }
        const QWidget* stop = QApplication::focusWidget();
        if (!stop || pathOf(stop) != stops[i].path) continue;
        SpaceWatch watch;
        keyboard::press(window, Qt::Key_Space);
        settle(window);
        stops[i].takesSpace = !watch.receivers.empty() && watch.receivers.front() == stop && watch.receivers.size() == 1;
    }
    road.reset();
    QApplication::setCursorFlashTime(flashTime);
    return stops;
}

}  // namespace focuswalk
