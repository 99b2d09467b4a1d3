// Every control that takes the focus shows that it has it and takes Space, in each popup and
// screen a person reaches from the keyboard.

#include "ShellFixture.h"

#include "Bases/BaseViewController.h"
#include "Emoji/EmojiPickerViewController.h"
#include "FocusWalk.h"
#include "KeyboardInput.h"
#include "QuitGuard.h"
#include "Views/Components/HeaderView.h"
#include "Views/Popup/RatingPopup.h"
#include "Views/Popup/SystemQuestionPopup.h"
#include "Views/Popup/TutorEditPopup.h"
#include "Views/TabHome/TabHomeViewController.h"
#include "Views/TabHome/TaskEditViewController.h"
#include "Views/TabHome/TutorDragViewController.h"
#include "Views/TabHome/TutorEditViewController.h"
#include "Views/TabSetting/TabSettingViewController.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "Widgets/Button.h"
#include "Widgets/LayerFocus.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

class FocusStops : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        turnOffInterstitialAds();
        // As the app has it: the tab bar on a navigation stack, which screens are pushed onto.
        tabbar = new TabbarViewController();
        ui::setRootViewController(window, new ui::NavigationController(tabbar));
        settle();
        QApplication::setActiveWindow(window);
        home = qobject_cast<TabHomeViewController*>(tabbar->homeTab());
        ASSERT_NE(home, nullptr);
    }

    QWidget* focused() const { return QApplication::focusWidget(); }

    // Tab from wherever the focus is until it reaches target; false when it never does.
    bool tabTo(QWidget* target) {
        for (int i = 0; i < 80 && focused() != target; ++i) {
            keyboard::press(window, Qt::Key_Tab);
            settle();
        }
        return focused() == target;
    }

    // Whatever is shown closed, the home screen on top again.
    void backToHome() {
        for (int i = 0; i < 5 && ui::isLayerShown(window); ++i) {
            keyboard::press(window, Qt::Key_Escape);
            focuswalk::settle(window);
        }
        if (auto* navigation = home->navigationController(); navigation && navigation->viewControllers().size() > 1)
            navigation->popToRootViewController(false);
        focuswalk::settle(window);
        waitUntil([&] { return !window->findChild<QWidget*>(QStringLiteral("ui.presentation")); }, 3000);
        home->inputChatView->inputTextView->setFocus(Qt::MouseFocusReason);
        settle();
    }

    template <class Screen>
    Screen* push(Screen* screen) {
        home->navigationController()->pushViewController(screen, false);
        focuswalk::settle(window);
        return screen;
    }
    // A screen pushed without the keys in a field: the first Tab enters it.
    void pushAndTab(ui::ViewController* screen) {
        push(screen);
        if (!focused()) keyboard::press(window, Qt::Key_Tab);
    }

    TabbarViewController* tabbar = nullptr;
    TabHomeViewController* home = nullptr;
};

// The look of a button with and without its focus ring at its left edge, halfway down.
bool ringShows(ui::Button* button) {
    const QImage look = button->grab().toImage();
    return look.pixelColor(1, look.height() / 2) == ui::Button::focusRingColor();
}

}  // namespace

TEST_F(FocusStops, EveryStopOfEveryPopupAndScreenShowsItsFocusAndTakesSpace) {
    QPointer<RatingPopup> rating;
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"model chooser", [&] { home->showModelPopup(); }},
        {"tutor menu", [&] { home->presentTutorMenu(); }},
        {"confirmation",
         [&] {
             home->setupNotificationPopup({}, {});
             home->showNotificationPopup(NotificationPopupType::delete_);
         }},
        {"error",
         [&] {
             home->setupErrorPopup();
             home->showErrorPopup();
         }},
        {"review request", [&] { home->showReviewRequestPopup(); }},
        {"closing question",
         [&] { SystemQuestionPopup::present(home, QuitGuard::closingQuestion(), [](SystemQuestionAnswer) {}); }},
        {"tutor creation",
         [&] {
             home->setupTutorCreatePopup({});
             home->showTutorCreatePopup();
         }},
        {"rename",
         [&] {
             home->setupUpdateTitleChatPopup();
             home->showUpdateTitleChatPopup("c1", "Trip");
         }},
        {"rating prompt",
         [&] {
             if (!rating) {
                 rating = new RatingPopup(home);
                 rating->setHidden(true);
                 ui::addSubview(home, rating);
                 ui::layout(rating).edges().equalTo(home);
                 rating->hideRatingAction = [&] { rating->setHidden(true); };
             }
             rating->setHidden(false);
             rating->raise();
         }},
        {"emoji picker",
         [&] {
             auto* editor = push(new TaskEditViewController());
             editor->openEmojiPicker();
         }},
        {"settings", [&] { pushAndTab(new TabSettingViewController()); }},
        {"tutor editor", [&] { pushAndTab(new TutorEditViewController()); }},
        {"task editor", [&] { pushAndTab(new TaskEditViewController()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stops = focuswalk::walk({window, [&] {
                                                if (rating) rating->setHidden(true);
                                                backToHome();
                                            },
                                            c.open});
        EXPECT_FALSE(stops.empty()) << "something takes the keys";
        for (const focuswalk::Stop& stop : stops) {
            EXPECT_TRUE(stop.showsFocus) << stop.name.toStdString() << " shows no focus (" << stop.path.toStdString() << ")";
            EXPECT_TRUE(stop.takesSpace) << stop.name.toStdString() << " ignores Space (" << stop.path.toStdString() << ")";
        }
    }
}

// The header's "…" opened with Space: the menu's one row has the keys, shows it, and Space on it
// opens the tutor list; Tab in a menu of one row leaves the ring on it.
TEST_F(FocusStops, TheTutorMenuOpenedFromTheKeysShowsItsFocusedRowWhichSpaceOpens) {
    ASSERT_TRUE(tabTo(home->baseHeader->actionButton));
    keyboard::press(window, Qt::Key_Space);
    focuswalk::settle(window);
    auto* menu = qobject_cast<TutorEditPopup*>(home->presentedViewController());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(focused(), menu->editButton.get()) << "the menu holds the keys on its row";
    EXPECT_TRUE(ringShows(menu->editButton)) << "the row shows it has them";
    keyboard::press(window, Qt::Key_Tab);
    settle();
    ASSERT_EQ(focused(), menu->editButton.get());
    EXPECT_TRUE(ringShows(menu->editButton)) << "after Tab too";

    QSignalSpy asked(menu, &TutorEditPopup::editTutorTapped);
    keyboard::press(window, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] {
        return qobject_cast<TutorDragViewController*>(home->navigationController()->topViewController()) != nullptr;
    }));
    EXPECT_EQ(asked.count(), 1);
}

// The chooser opened from its header button with Space: Select has the keys and shows it, Tab
// reaches the pages, which show it too and turn with Space.
TEST_F(FocusStops, TheModelChooserOpenedFromTheKeysShowsEachStopAndItsPagesTurnWithSpace) {
    ASSERT_TRUE(tabTo(home->baseHeader->pickModelButton));
    keyboard::press(window, Qt::Key_Space);
    focuswalk::settle(window);
    ModelPopup* chooser = home->pickModelPopup;
    ASSERT_TRUE(chooser->isVisible());
    ASSERT_EQ(focused(), chooser->selectButton.get());
    EXPECT_TRUE(ringShows(chooser->selectButton)) << "Select shows it has the keys";

    const QImage listBefore = chooser->modelCollectionView->grab().toImage();
    ASSERT_TRUE(tabTo(chooser->modelCollectionView));
    const QImage listFocused = chooser->modelCollectionView->grab().toImage();
    EXPECT_EQ(listFocused.pixelColor(1, listFocused.height() / 2), ui::Button::focusRingColor()) << "the pages show the keys";
    EXPECT_NE(listFocused, listBefore);
    const int offset = chooser->modelCollectionView->horizontalScrollBar()->value();
    keyboard::press(window, Qt::Key_Space);
    settle();
    EXPECT_GT(chooser->modelCollectionView->horizontalScrollBar()->value(), offset) << "Space turns a page";
}
