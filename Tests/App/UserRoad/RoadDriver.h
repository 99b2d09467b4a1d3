#pragma once

#include "EventLoop.h"
#include "Screenshots.h"
#include "Widgets/Button.h"
#include "Widgets/Label.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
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

    // What the widget shows a person, or its accessible name.
    static bool shows(const QWidget* widget, const QString& text) {
        if (widget->accessibleName() == text) return true;
        if (auto* label = qobject_cast<const ui::Label*>(widget)) return label->text() == text;
        if (auto* button = qobject_cast<const ui::Button*>(widget)) return button->title() == text;
        if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text() == text;
        if (auto* field = qobject_cast<const QLineEdit*>(widget)) return field->placeholderText() == text;
        if (auto* editor = qobject_cast<const QPlainTextEdit*>(widget)) return editor->placeholderText() == text;
        return false;
    }

    // Whether a click at the widget's centre reaches it (or the control it is part of).
    bool isReachable(QWidget* widget) const {
        if (!widget->isVisible() || widget->window() != window || widget->width() <= 0 || widget->height() <= 0) return false;
        const QPoint centre = widget->mapTo(window, widget->rect().center());
        if (!window->rect().contains(centre)) return false;
        QWidget* hit = window->childAt(centre);
        return hit && (hit == widget || widget->isAncestorOf(hit) || hit->isAncestorOf(widget));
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

    // Clicks the control showing `text`, wherever it is; fails the test when none shows.
    bool click(const QString& text) {
        QWidget* widget = find(text);
        EXPECT_NE(widget, nullptr) << "nothing reachable shows \"" << text.toStdString() << "\"";
        if (!widget) return false;
        clickAt(widget);
        return true;
    }

    // A press and release at the widget's centre, delivered to what is on top there.
    void clickAt(QWidget* widget) {
        const QPoint centre = widget->mapTo(window, widget->rect().center());
        QWidget* hit = window->childAt(centre);
        ASSERT_NE(hit, nullptr);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, centre));
        QCoreApplication::processEvents();
    }

    // Clicks into the field showing `placeholder` and types `text` there.
    bool typeInto(const QString& placeholder, const QString& text) {
        QWidget* field = find(placeholder);
        EXPECT_NE(field, nullptr) << "no field shows \"" << placeholder.toStdString() << "\"";
        if (!field) return false;
        clickAt(field);
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field, text);
        return true;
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
        for (const Size& each : {Size{original, ""}, Size{{320, 480}, "-320x480"}, Size{{1280, 800}, "-1280x800"}}) {
            if (window->size() != each.size) window->resize(each.size);
            settle();
            saveScreenshot(window->grab().toImage(),
                           QStringLiteral("road-%1-%2%3").arg(shots, 2, 10, QLatin1Char('0')).arg(step).arg(QLatin1String(each.suffix)));
        }
        window->resize(original);
        settle();
    }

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
