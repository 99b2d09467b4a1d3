#pragma once

#include "EventLoop.h"
#include "Screenshots.h"
#include "Widgets/Button.h"
#include "Widgets/Label.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

// Drives the running app only as a person can: it finds what the window shows by its text, title,
// placeholder or accessible name, and clicks or types there. A click goes to whatever is on top
// at that point, so a covered control cannot be clicked. Waits are for what the screen shows,
// never for a length of time, so a loaded machine only makes the road slower.
class RoadDriver {
public:
    static constexpr int patience = 30000;  // ms to wait for something to show

    // Pictures are numbered from firstShot + 1, so that a later run sorts after an earlier one.
    explicit RoadDriver(QWidget* window, int firstShot = 0) : window(window), shots(firstShot) {}

    // "&Open" reads "Open": the ampersand only marks the keyboard shortcut.
    static QString withoutMnemonic(QString text) {
        static const QRegularExpression single(QStringLiteral("&(?!&)"));
        return text.remove(single).replace(QStringLiteral("&&"), QStringLiteral("&"));
    }

    // What the widget shows a person, or its accessible name.
    static bool shows(const QWidget* widget, const QString& text) {
        if (widget->accessibleName() == text) return true;
        if (auto* label = qobject_cast<const ui::Label*>(widget)) return label->text() == text;
        if (auto* button = qobject_cast<const ui::Button*>(widget)) return button->title() == text;
        if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return withoutMnemonic(button->text()) == text;
        if (auto* label = qobject_cast<const QLabel*>(widget)) return withoutMnemonic(label->text()) == text;
        if (auto* field = qobject_cast<const QLineEdit*>(widget)) return field->placeholderText() == text;
        if (auto* editor = qobject_cast<const QPlainTextEdit*>(widget)) return editor->placeholderText() == text;
        return false;
    }

    // Whether the widget is there for a person at its centre: drawn on top there, and reached by a
    // click there (or see-through, like a label on a button or a busy indicator, so that the click
    // goes to what lies under it). A widget counts only where it is really drawn: its centre lies
    // inside every enclosing widget, so a page scrolled out of its list or a screen slid aside is
    // not there, and a screen behind a popup or another screen is covered.
    bool isReachable(QWidget* widget) const {
        if (!widget->isVisible() || widget->window() != window || widget->width() <= 0 || widget->height() <= 0) return false;
        const QPoint local = widget->rect().center();
        for (QWidget* enclosing = widget->parentWidget(); enclosing && enclosing != window.data();
             enclosing = enclosing->parentWidget()) {
            if (!enclosing->rect().contains(widget->mapTo(enclosing, local))) return false;
        }
        const QPoint centre = widget->mapTo(window, local);
        if (!window->rect().contains(centre)) return false;
        QWidget* top = drawnOnTopAt(centre);
        if (top == widget || widget->isAncestorOf(top)) return true;
        // Something else is drawn over it; only a see-through overlay leaves it showing.
        if (top && !letsClicksThrough(top)) return false;
        QWidget* hit = window->childAt(centre);
        if (!hit) return false;
        if (hit == widget || widget->isAncestorOf(hit)) return true;
        return hit->isAncestorOf(widget) && letsClicksThrough(widget);
    }

    // The widget painted last at a point of the window, clicks or not (what childAt finds, but
    // without passing over see-through widgets).
    QWidget* drawnOnTopAt(QPoint point) const {
        QWidget* parent = window;
        QPoint at = point;
        for (;;) {
            QWidget* found = nullptr;
            const QObjectList& children = parent->children();
            for (auto it = children.rbegin(); it != children.rend() && !found; ++it) {
                auto* child = qobject_cast<QWidget*>(*it);
                if (child && !child->isWindow() && !child->isHidden() && child->geometry().contains(at)) found = child;
            }
            if (!found) return parent == window.data() ? nullptr : parent;
            at -= found->pos();
            parent = found;
        }
    }

    // Whether clicks pass through the widget to what lies under it.
    bool letsClicksThrough(const QWidget* widget) const {
        for (const QWidget* part = widget; part && part != window.data(); part = part->parentWidget())
            if (part->testAttribute(Qt::WA_TransparentForMouseEvents)) return true;
        return false;
    }

    std::vector<QWidget*> visibleShowing(const QString& text) const {
        std::vector<QWidget*> found;
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible() && shows(widget, text)) found.push_back(widget);
        return found;
    }

    // The first reachable widget that shows `text`, waiting for one to appear; null after that.
    QWidget* find(const QString& text, int timeoutMs = patience) {
        QWidget* match = nullptr;
        waitUntil(
            [&] {
                ui::layoutIfNeeded(window);
                // A control showing the text before a label showing it (a tab's "Chat" before a
                // header's "Chat").
                for (QWidget* widget : visibleShowing(text)) {
                    if (!isReachable(widget)) continue;
                    if (qobject_cast<QAbstractButton*>(widget)) {
                        match = widget;
                        return true;
                    }
                    if (!match) match = widget;
                }
                return match != nullptr;
            },
            timeoutMs);
        return match;
    }

    bool waitFor(const QString& text, int timeoutMs = patience) { return find(text, timeoutMs) != nullptr; }
    bool waitUntilGone(const QString& text, int timeoutMs = patience) {
        return waitUntil([&] { return visibleShowing(text).empty(); }, timeoutMs);
    }

    // Waits until the widget stays put in the window (a card springing in, a popup laid out a
    // second time, a list scrolling) for `stillMs`: a person clicks what has stopped moving.
    bool waitUntilStill(QWidget* widget, int stillMs = 150, int timeoutMs = patience) {
        QRect last;
        QElapsedTimer unchanged;
        unchanged.start();
        return waitUntil(
            [&] {
                ui::layoutIfNeeded(window);
                const QRect now(widget->mapTo(window, QPoint()), widget->size());
                if (now != last) {
                    last = now;
                    unchanged.restart();
                }
                return unchanged.elapsed() >= stillMs;
            },
            timeoutMs);
    }

    // Clicks the control showing `text`, wherever it is; fails the test when none shows.
    bool click(const QString& text) {
        QWidget* widget = find(text);
        EXPECT_NE(widget, nullptr) << "nothing reachable shows \"" << text.toStdString() << "\"";
        if (!widget) return false;
        clickAt(widget);
        return true;
    }

    // A press and release at the widget's centre, delivered to what is on top there.
    void clickAt(QWidget* widget) { clickAt(widget, widget->rect().center()); }

    // The same at a point of the widget (a dot of a pager, one end of a slider).
    void clickAt(QWidget* widget, QPoint local) {
        activate();
        const QPoint point = widget->mapTo(window, local);
        QWidget* hit = window->childAt(point);
        ASSERT_NE(hit, nullptr) << "nothing to click at (" << point.x() << ", " << point.y() << ") of a "
                                << window->width() << "x" << window->height() << " window; the widget is at ("
                                << widget->mapTo(window, QPoint()).x() << ", " << widget->mapTo(window, QPoint()).y()
                                << ") " << widget->width() << "x" << widget->height();
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, point));
        QCoreApplication::processEvents();
    }

    // A click into a window makes it the active one (after a dialog over it closed, say), as the
    // window system does, so that what the click focuses gets the keyboard.
    void activate() {
        if (QApplication::activeWindow() == window.data()) return;
        window->activateWindow();
        waitUntil([&] { return QApplication::activeWindow() == window.data(); }, 2000);
    }

    // Clicks into the field showing `placeholder` and types `text` there. When what shows the
    // placeholder is not the field itself (a bar that opens for typing when clicked), the click
    // opens it and the typing goes to the field that then shows the placeholder.
    bool typeInto(const QString& placeholder, const QString& text) {
        QWidget* shown = find(placeholder);
        EXPECT_NE(shown, nullptr) << "no field shows \"" << placeholder.toStdString() << "\"";
        if (!shown) return false;
        clickAt(shown);
        QWidget* field = isTextField(shown) ? shown : findField(placeholder);
        EXPECT_NE(field, nullptr) << "clicking \"" << placeholder.toStdString() << "\" opened no field";
        if (!field) return false;
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field, text);
        QCoreApplication::processEvents();
        return true;
    }

    static bool isTextField(const QWidget* widget) {
        return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
               qobject_cast<const QTextEdit*>(widget);
    }

    // The reachable text field showing `placeholder`, waiting for one to appear.
    QWidget* findField(const QString& placeholder, int timeoutMs = patience) {
        QWidget* match = nullptr;
        waitUntil(
            [&] {
                ui::layoutIfNeeded(window);
                for (QWidget* widget : visibleShowing(placeholder))
                    if (isTextField(widget) && isReachable(widget)) match = widget;
                return match != nullptr;
            },
            timeoutMs);
        return match;
    }

    // The reachable text field whose contents read `text` (a title being renamed), waiting for one.
    QWidget* findFieldShowingText(const QString& text, int timeoutMs = patience) {
        QWidget* match = nullptr;
        waitUntil(
            [&] {
                ui::layoutIfNeeded(window);
                for (QWidget* widget : window->findChildren<QWidget*>()) {
                    if (!widget->isVisible() || !isTextField(widget) || !isReachable(widget)) continue;
                    const auto* line = qobject_cast<const QLineEdit*>(widget);
                    const auto* plain = qobject_cast<const QPlainTextEdit*>(widget);
                    const auto* rich = qobject_cast<const QTextEdit*>(widget);
                    const QString contents = line ? line->text() : plain ? plain->toPlainText() : rich->toPlainText();
                    if (contents == text) match = widget;
                }
                return match != nullptr;
            },
            timeoutMs);
        return match;
    }

    // Whether the tab bar's button titled `title` is the chosen one.
    bool isTabOn(const QString& title) const {
        for (QWidget* widget : visibleShowing(title))
            if (auto* button = qobject_cast<ui::Button*>(widget); button && button->isSelected()) return true;
        return false;
    }

    // The reachable label whose text contains `part` (a long reply, a title with a date), waiting
    // for one to appear; null after that.
    QWidget* findContaining(const QString& part, int timeoutMs = patience) {
        QWidget* match = nullptr;
        waitUntil(
            [&] {
                ui::layoutIfNeeded(window);
                for (QWidget* widget : window->findChildren<QWidget*>()) {
                    const auto* label = qobject_cast<const ui::Label*>(widget);
                    if (label && widget->isVisible() && label->text().contains(part) && isReachable(widget)) {
                        match = widget;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return match;
    }

    // Visible widgets showing `text` that a click could reach: what the shown screen offers, not
    // what another screen keeps behind it.
    std::vector<QWidget*> reachableShowing(const QString& text) const {
        std::vector<QWidget*> found;
        for (QWidget* widget : visibleShowing(text))
            if (isReachable(widget)) found.push_back(widget);
        return found;
    }

    // A right click at the widget's centre, as the window delivers one: the press and release to
    // what is on top there, then the context-menu request.
    void rightClickAt(QWidget* widget) {
        const QPoint centre = widget->mapTo(window, widget->rect().center());
        QWidget* hit = window->childAt(centre);
        ASSERT_NE(hit, nullptr);
        const QPoint local = hit->mapFrom(window, centre);
        QTest::mousePress(hit, Qt::RightButton, {}, local);
        QContextMenuEvent request(QContextMenuEvent::Mouse, local, hit->mapToGlobal(local));
        QApplication::sendEvent(hit, &request);
        QTest::mouseRelease(hit, Qt::RightButton, {}, local);
        QCoreApplication::processEvents();
    }

    // Picks the item `text` of the open pop-up menu with a click on it; false when no menu with
    // that item opens.
    bool chooseFromMenu(const QString& text, int timeoutMs = patience) {
        QMenu* menu = nullptr;
        QAction* item = nullptr;
        waitUntil(
            [&] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu || !menu->isVisible()) return false;
                for (QAction* action : menu->actions())
                    if (action->isVisible() && action->isEnabled() && withoutMnemonic(action->text()) == text) item = action;
                return item != nullptr;
            },
            timeoutMs);
        EXPECT_NE(item, nullptr) << "no open menu offers \"" << text.toStdString() << "\"";
        if (!item) return false;
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        return true;
    }

    // A window of its own that opens over the app's (a file dialog, a message box), once it shows.
    // Drive it with a RoadDriver of its own.
    static QWidget* waitForDialog(int timeoutMs = patience) {
        QWidget* dialog = nullptr;
        waitUntil(
            [&] {
                dialog = QApplication::activeModalWidget();
                return dialog && dialog->isVisible();
            },
            timeoutMs);
        return dialog;
    }

    // The field a label names ("File name:"), through the label's buddy.
    QWidget* fieldLabelled(const QString& text, int timeoutMs = patience) {
        QWidget* field = nullptr;
        waitUntil(
            [&] {
                for (QLabel* label : window->findChildren<QLabel*>())
                    if (label->isVisible() && withoutMnemonic(label->text()) == text && label->buddy() &&
                        isReachable(label->buddy()))
                        field = label->buddy();
                return field != nullptr;
            },
            timeoutMs);
        return field;
    }

    void press(Qt::Key key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
    }

    // The window's picture as $OXU_SCREENSHOTS/road-NN-<step>.png, once what moves has settled,
    // and the same screen at the other window sizes the road is looked at in.
    void screenshot(const QString& step) {
        ++shots;
        if (!screenshotsWanted()) return;
        const QSize original = window->size();
        struct Size { QSize size; const char* suffix; };
        for (const Size& each : {Size{original, ""}, Size{{320, 480}, "-320x480"}, Size{{1280, 800}, "-1280x800"},
                                 Size{{1920, 1080}, "-1920x1080"}}) {
            if (window->size() != each.size) window->resize(each.size);
            settle();
            saveScreenshot(window->grab().toImage(),
                           QStringLiteral("road-%1-%2%3").arg(shots, 2, 10, QLatin1Char('0')).arg(step).arg(QLatin1String(each.suffix)));
        }
        window->resize(original);
        settle();
    }

    QWidget* mainWindow() const { return window; }

    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            ui::layoutIfNeeded(window);
        }
        processEventsFor(700);  // springs and fades come to rest
        ui::layoutIfNeeded(window);
    }

private:
    QPointer<QWidget> window;
    int shots;
};

// Whether a widget of the window showing `text` was shown at any moment since this was made: for
// what shows only for a moment, which two looks in a row can miss on a busy machine. Every widget
// that comes into view gets a Show event, and this sees them all.
class ShownSince : public QObject {
public:
    ShownSince(QWidget* window, QString text) : window(window), text(std::move(text)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool seen() const { return shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->window() == window && RoadDriver::shows(widget, text)) shown = true;
        }
        return false;
    }

private:
    QPointer<QWidget> window;
    QString text;
    bool shown = false;
};
