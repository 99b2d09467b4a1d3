// Layers keep the keys that move or use the focus, and Escape with nothing to close goes back.

#include "EventLoop.h"
#include "KeyboardInput.h"
#include "Widgets/Button.h"
#include "Widgets/EscapeKey.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/View.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ui::Button* button(QWidget* parent, const QString& title, QRect at) {
    auto* made = new ui::Button(parent);
    made->setTitle(title);
    made->setGeometry(at);
    return made;
}

// A window with a bar of two buttons at the bottom (as a tab bar) and, over the rest, a layer
// with two buttons of its own, hidden until a test shows it.
struct LayeredWindow {
    QWidget window;
    ui::Button* barFirst = button(&window, QStringLiteral("First"), {0, 260, 150, 40});
    ui::Button* barSecond = button(&window, QStringLiteral("Second"), {150, 260, 150, 40});
    ui::View* layer = new ui::View(&window);
    ui::Button* cancel = button(layer, QStringLiteral("Cancel"), {20, 100, 100, 40});
    ui::Button* ok = button(layer, QStringLiteral("OK"), {140, 100, 100, 40});

    LayeredWindow() {
        window.resize(300, 300);
        layer->setGeometry(0, 0, 300, 260);
        layer->hide();
        ui::holdFocusWhileShown(layer, [this] { return ok; });
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

}  // namespace

TEST(LayerKeys, ArrowsAndSpaceFromALayersButtonsNeverReachTheBarUnderIt) {
    LayeredWindow w;
    QSignalSpy barFirstClicks(w.barFirst, &ui::Button::clicked), barSecondClicks(w.barSecond, &ui::Button::clicked);
    QSignalSpy okClicks(w.ok, &ui::Button::clicked), cancelClicks(w.cancel, &ui::Button::clicked);
    w.barFirst->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return w.barFirst->hasFocus(); }, 2000));

    w.layer->show();
    ASSERT_TRUE(w.ok->hasFocus());
    // Each arrow goes round the layer's two buttons, whichever way, and never down to the bar.
    struct Press {
        Qt::Key key;
        ui::Button* focused;
    };
    for (const Press press : {Press{Qt::Key_Left, w.cancel}, Press{Qt::Key_Left, w.ok}, Press{Qt::Key_Right, w.cancel},
                              Press{Qt::Key_Up, w.ok}, Press{Qt::Key_Down, w.cancel}, Press{Qt::Key_Down, w.ok},
                              Press{Qt::Key_Tab, w.cancel}, Press{Qt::Key_Backtab, w.ok}}) {
        keyboard::press(&w.window, press.key);
        EXPECT_EQ(QApplication::focusWidget(), press.focused) << "after key " << press.key;
    }
    keyboard::press(&w.window, Qt::Key_Space);
    EXPECT_EQ(okClicks.count(), 1) << "Space uses the layer's own focused control";

    // Moved under the layer by some other road, the focus takes no key there: the key stops and
    // the layer has the focus again.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Right}) {
        w.barSecond->setFocus(Qt::OtherFocusReason);
        keyboard::press(&w.window, key);
        EXPECT_TRUE(w.ok->hasFocus()) << "after key " << key;
    }
    // And a focus move by Tab that ends under the layer comes straight back into it.
    w.barSecond->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(w.ok->hasFocus());
    EXPECT_EQ(barFirstClicks.count() + barSecondClicks.count(), 0);
    EXPECT_EQ(cancelClicks.count(), 0);

    w.layer->hide();
    EXPECT_TRUE(w.barFirst->hasFocus()) << "the bar's button that had the focus has it back";
    keyboard::press(&w.window, Qt::Key_Space);
    EXPECT_EQ(barFirstClicks.count(), 1) << "with the layer gone the bar takes its keys again";
}

// An overlay over a layer (an ad over a popup) holds the keys while it shows; when it closes the
// focus is back where it was in the layer, though Qt hands a hidden widget's focus on to the next.
TEST(LayerKeys, AnOverlayOverALayerGivesTheFocusBackToTheLayerWhenItCloses) {
    LayeredWindow w;
    auto* overlay = new ui::View(&w.window);
    overlay->setGeometry(w.window.rect());
    overlay->setFocusPolicy(Qt::StrongFocus);
    auto* closeButton = button(overlay, QStringLiteral("Close"), {250, 10, 40, 40});
    overlay->hide();
    ui::holdFocusWhileShown(overlay, [overlay] { return overlay; });

    w.layer->show();
    keyboard::press(&w.window, Qt::Key_Left);
    ASSERT_TRUE(w.cancel->hasFocus());
    overlay->show();
    overlay->raise();
    EXPECT_TRUE(overlay->hasFocus());
    for (QWidget* expected : {static_cast<QWidget*>(closeButton), static_cast<QWidget*>(overlay), static_cast<QWidget*>(closeButton)}) {
        keyboard::press(&w.window, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << "Tab goes round the overlay only";
    }
    keyboard::press(&w.window, Qt::Key_Right);
    EXPECT_TRUE(overlay->isAncestorOf(QApplication::focusWidget()) || overlay->hasFocus());

    overlay->hide();
    EXPECT_TRUE(w.cancel->hasFocus()) << "the layer's button that had the focus has it back";
    EXPECT_TRUE(ui::isLayerShown(&w.window));
    keyboard::press(&w.window, Qt::Key_Right);
    EXPECT_TRUE(w.ok->hasFocus()) << "the keys are the layer's again";
    w.layer->hide();
    EXPECT_FALSE(ui::isLayerShown(&w.window));
}

// Escape with no layer to close goes back on the innermost screen that has a way back; never while
// a layer holds the keys, and never past a focused widget that takes Escape itself.
TEST(EscapeKey, GoesBackOnTheInnermostShownScreenWhenNothingElseTakesIt) {
    QWidget window;
    window.resize(300, 300);
    auto* outer = new QWidget(&window);
    outer->setGeometry(window.rect());
    auto* inner = new QWidget(outer);
    inner->setGeometry(outer->rect());
    auto* field = new QLineEdit(inner);
    std::vector<std::string> wentBack;
    bool innerHasAWayBack = true;
    ui::setBackAction(outer, [&] { return wentBack.push_back("outer"), true; });
    ui::setBackAction(inner, [&] {
        if (innerHasAWayBack) wentBack.push_back("inner");
        return innerHasAWayBack;
    });
    auto* popup = new ui::View(&window);  // closes on Escape
    popup->hide();
    ui::setEscapeAction(popup, [popup] { popup->hide(); });
    auto* sheet = new ui::View(&window);  // holds the keys, closes some other way
    sheet->setGeometry(window.rect());
    button(sheet, QStringLiteral("Done"), {10, 10, 80, 30});
    sheet->hide();
    ui::holdFocusWhileShown(sheet, {});
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }, 2000));

    struct Step {
        std::function<void()> before;
        std::vector<std::string> wentBack;
    };
    const Step steps[] = {
        {[] {}, {"inner"}},
        {[&] { popup->show(); }, {}},                               // Escape closes the popup only
        {[&] { sheet->show(); }, {}},                               // a layer holds the keys
        {[&] { sheet->hide(), innerHasAWayBack = false; }, {"outer"}},  // the inner screen has none
        {[&] { inner->hide(); }, {"outer"}},
    };
    for (const Step& step : steps) {
        wentBack.clear();
        step.before();
        keyboard::press(&window, Qt::Key_Escape);
        EXPECT_EQ(wentBack, step.wentBack);
    }
    EXPECT_TRUE(popup->isHidden());
}
