#pragma once

#include "RoadDriver.h"

#include "Emoji/EmojiChoicePopup.h"
#include "Emoji/EmojiGridView.h"
#include "Widgets/NavigationController.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <optional>

// Driving help for the tutor and task screens: what a person does there beyond a plain click on
// something that shows a text (rolling the wheel to bring a card into view, replacing a field's
// text, a long press on an emoji of the picker and a click on one of its toned forms).
namespace roadtutor {

// Waits until no screen of the window is sliding in or out and no sheet or popover is still
// rising or fading: a person clicks once the new screen has come to rest (a tap on a screen still
// sliding out would land on the old one, one on a rising sheet below it or on nothing).
inline bool screensAtRest(QWidget* window) {
    return waitUntil(
        [&] {
            for (auto* navigation : window->findChildren<ui::NavigationController*>())
                if (navigation->isTransitioning()) return false;
            return !animationsRunning(window);
        },
        RoadDriver::patience);
}

// Waits for `text` to show where a click reaches it and for the screens to come to rest.
inline bool arriveAt(RoadDriver& road, QWidget* window, const QString& text) {
    return road.waitFor(text) && screensAtRest(window) && road.waitFor(text);
}

// The widget on top at `point` of `widget` and that point in its own coordinates.
struct Target {
    QWidget* widget = nullptr;
    QPoint point;
};
inline Target targetAt(QWidget* widget, QPoint point) {
    QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, point);
    QWidget* hit = window->childAt(inWindow);
    if (!hit) return {};
    return {hit, hit->mapFrom(window, inWindow)};
}

// A click at a point of `widget` (its own coordinates), delivered to what is on top there.
inline bool clickAtPoint(QWidget* widget, QPoint point) {
    const Target target = targetAt(widget, point);
    if (!target.widget) return false;
    QTest::mouseClick(target.widget, Qt::LeftButton, {}, target.point);
    QCoreApplication::processEvents();
    return true;
}

// One notch of the mouse wheel over the scroll area's page, as the area takes it from the widget
// under the pointer when that widget does not scroll itself.
inline void rollWheel(QAbstractScrollArea* area, bool down) {
    QWidget* viewport = area->viewport();
    const QPoint centre = viewport->rect().center();
    QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QCoreApplication::processEvents();
}

// The nearest scroll area around the widget that can scroll up and down.
inline QAbstractScrollArea* pageAround(QWidget* widget) {
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent); area && area->verticalScrollBar()->maximum() > 0)
            return area;
    return nullptr;
}

// What shows `text`, rolled into view with the wheel when it lies outside its page; null when
// nothing shows it or the wheel cannot bring it where a click reaches it.
inline QWidget* scrollTo(RoadDriver& road, const QString& text) {
    if (!waitUntil([&] { return !road.visibleShowing(text).empty(); }, RoadDriver::patience)) return nullptr;
    if (!screensAtRest(road.visibleShowing(text).front()->window())) return nullptr;
    for (int notch = 0; notch < 60; ++notch) {
        if (QWidget* reachable = road.find(text, 0)) return reachable;
        const auto shown = road.visibleShowing(text);
        if (shown.empty()) return nullptr;
        QAbstractScrollArea* page = pageAround(shown.front());
        if (!page) return nullptr;
        QWidget* viewport = page->viewport();
        const int y = shown.front()->mapTo(viewport, shown.front()->rect().center()).y();
        rollWheel(page, y > viewport->height() / 2);
    }
    return road.find(text, 0);
}

// Clicks into the field showing `placeholder`, selects what it holds and types `text` over it.
inline bool replaceText(RoadDriver& road, const QString& placeholder, const QString& text) {
    QWidget* field = scrollTo(road, placeholder);
    EXPECT_NE(field, nullptr) << "no field shows \"" << placeholder.toStdString() << "\"";
    if (!field) return false;
    road.clickAt(field);
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QCoreApplication::processEvents();
    return true;
}

// The picker's grid on screen, if one shows.
inline EmojiGridView* shownEmojiGrid(QWidget* window) {
    for (auto* grid : window->findChildren<EmojiGridView*>())
        if (grid->isVisible()) return grid;
    return nullptr;
}

// The centre of the first cell in view that shows `emoji` (in any tone), in the grid's viewport.
inline std::optional<QPoint> emojiCellCentre(EmojiGridView* grid, const QString& emoji) {
    const auto& sections = grid->sections();
    for (int section = 0; section < int(sections.size()); ++section)
        for (int index = 0; index < int(sections[std::size_t(section)].emoji.size()); ++index) {
            const Emoji* shown = sections[std::size_t(section)].emoji[std::size_t(index)];
            if (shown->text != emoji) continue;
            const QRect cell = grid->cellRect({section, index});
            if (grid->viewport()->rect().contains(cell.center())) return cell.center();
        }
    return std::nullopt;
}

// The picker's bubble of choices, once one shows.
inline EmojiChoicePopup* shownChoices(QWidget* window, int timeoutMs = RoadDriver::patience) {
    EmojiChoicePopup* popup = nullptr;
    waitUntil(
        [&] {
            for (auto* each : window->findChildren<EmojiChoicePopup*>())
                if (each->isVisible() && !each->choices().empty()) popup = each;
            return popup != nullptr;
        },
        timeoutMs);
    return popup;
}

// Holds the mouse down on the emoji until the picker offers its toned forms, then clicks the one
// showing `toned`. Fails the test with what it could not find.
inline void pickTonedEmoji(QWidget* window, const QString& emoji, const QString& toned) {
    EmojiGridView* grid = shownEmojiGrid(window);
    ASSERT_NE(grid, nullptr) << "no emoji grid shows";
    ASSERT_TRUE(screensAtRest(window)) << "the picker never came to rest";
    std::optional<QPoint> cell;
    ASSERT_TRUE(waitUntil([&] { return (cell = emojiCellCentre(grid, emoji)).has_value(); }, RoadDriver::patience))
        << "the grid shows no " << emoji.toStdString();
    const Target target = targetAt(grid->viewport(), *cell);
    ASSERT_NE(target.widget, nullptr);
    QTest::mousePress(target.widget, Qt::LeftButton, {}, target.point);
    EmojiChoicePopup* choices = shownChoices(window);
    QTest::mouseRelease(target.widget, Qt::LeftButton, {}, target.point);
    ASSERT_NE(choices, nullptr) << "a long press on " << emoji.toStdString() << " offered no tones";
    int index = -1;
    for (int i = 0; i < int(choices->choices().size()); ++i)
        if (choices->choices()[std::size_t(i)].text == toned) index = i;
    ASSERT_GE(index, 0) << "the toned forms hold no " << toned.toStdString();
    ASSERT_TRUE(clickAtPoint(choices, choices->choiceCenter(index)));
}

}  // namespace roadtutor
