#include "ShellFixture.h"

#include "Bases/BaseViewController.h"
#include "Models/ChatListModel.h"
#include "Services/UserDefaultService.h"
#include "System/TrackingPermission.h"
#include "Views/Onboarding/Ver1/OnboardingV1ViewController.h"
#include "Views/Popup/SystemQuestionPopup.h"
#include "Views/Root/RootViewController.h"
#include "Views/Cell/TutorSection.h"
#include "Views/Components/InputChatView.h"
#include "Views/TabChat/TabChatViewController.h"
#include "Views/TabHome/TabHomeViewController.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Button.h"
#include "Widgets/TableView.h"
#include "Widgets/Label.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace {
// What looks unintended at a window size: a corner the screen does not paint, text touching
// the window's side, or a filled button or card stretched across a wide window.
std::vector<std::string> flaws(QWidget* window) {
    std::vector<std::string> found;
    const QImage picture = window->grab().toImage();
    const QColor bare = window->palette().color(QPalette::Window);
    for (QPoint corner : {QPoint(1, 1), QPoint(picture.width() - 2, 1), QPoint(1, picture.height() - 2),
                          QPoint(picture.width() - 2, picture.height() - 2)}) {
        if (picture.pixelColor(corner) == bare) found.push_back("unpainted corner");
    }
    const QRect inside = window->rect();
    for (ui::Label* label : window->findChildren<ui::Label*>()) {
        if (!label->isVisible() || label->text().trimmed().isEmpty()) continue;
        const QRect shown = QRect(label->mapTo(window, QPoint(0, 0)), label->size()).intersected(inside);
        if (shown.isEmpty()) continue;  // a page of a carousel that is off screen
        // Only text a person sees: covered text (a screen under a popup card) cannot touch anything.
        QWidget* top = window->childAt(shown.center());
        if (!top || !(top == label || top->isAncestorOf(label) || label->isAncestorOf(top))) continue;
        if (shown.left() < 4 || shown.right() > inside.right() - 4)
            found.push_back("text at the edge: " + label->text().left(30).toStdString());
    }
    for (ui::Button* button : window->findChildren<ui::Button*>()) {
        if (!button->isVisible() || button->title().isEmpty()) continue;
        if (button->width() > 600) found.push_back("stretched button: " + button->title().toStdString());
    }
    return found;
}

QRect placeIn(const QWidget* view, const QWidget* window) { return QRect(view->mapTo(window, QPoint(0, 0)), view->size()); }
}  // namespace

class WindowSizes : public ShellFixture {
protected:
    // Shows a screen at every window size from the smallest to a large desktop one: made at
    // that size, and made at the phone size and then resized to it.
    void checkEverySize(const QString& name, const std::function<void()>& show) {
        struct Size { int width, height; };
        for (auto size : {Size{320, 480}, Size{393, 852}, Size{1280, 800}, Size{1920, 1080}}) {
            for (bool resized : {false, true}) {
                SCOPED_TRACE(name.toStdString() + (resized ? " resized to " : " made at ") + std::to_string(size.width) + "x" +
                             std::to_string(size.height));
                window->resize(resized ? QSize(393, 852) : QSize(size.width, size.height));
                settle();
                show();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the screen shown before
                settle();
                if (resized) window->resize(size.width, size.height);
                settle();
                processEventsFor(600);
                settle();
                EXPECT_EQ(flaws(window), std::vector<std::string>{});
                screenshot(QStringLiteral("size-%1-%2x%3%4").arg(name).arg(size.width).arg(size.height).arg(resized ? "-resized" : ""));
            }
        }
    }
};

TEST_F(WindowSizes, TheLaunchLookAndOnboardingFillAnyWindow) {
    checkEverySize(QStringLiteral("launch"), [&] {
        ui::setRootViewController(window, new ui::NavigationController(new RootViewController()));
    });
    checkEverySize(QStringLiteral("onboarding"), [&] {
        auto* navigation = new ui::NavigationController(new ui::ViewController());
        ui::setRootViewController(window, navigation);
        navigation->pushViewController(new OnboardingV1ViewController(), false);
    });
}

TEST_F(WindowSizes, TheTabsAndThePopupsOverThemKeepTheirShapeAtAnySize) {
    auto tabs = [&] {
        auto* tabbar = new TabbarViewController();
        ui::setRootViewController(window, tabbar);
        settle();
        return qobject_cast<BaseViewController*>(tabbar->homeTab());
    };
    checkEverySize(QStringLiteral("tabs"), [&] { tabs(); });
    checkEverySize(QStringLiteral("model-chooser"), [&] { tabs()->showModelPopup(); });
    checkEverySize(QStringLiteral("notification"), [&] {
        BaseViewController* screen = tabs();
        screen->setupNotificationPopup({}, {});
        screen->showNotificationPopup(NotificationPopupType::discard);
    });
    checkEverySize(QStringLiteral("tracking-question"), [&] {
        tabs();
        qDeleteAll(window->findChildren<SystemQuestionPopup*>());
        SystemQuestionPopup::present(nullptr, TrackingPermission::question(), [](SystemQuestionAnswer) {});
    });
    qDeleteAll(window->findChildren<SystemQuestionPopup*>());
    checkEverySize(QStringLiteral("error"), [&] {
        BaseViewController* screen = tabs();
        screen->setupErrorPopup();
        screen->showErrorPopup();
    });
}

// The AI tab's and the Chat tab's input bars keep to the column of the home page's sections:
// across a phone's width as before, centred and no wider than the column in a wide window,
// closed and while a person types in them.
TEST_F(WindowSizes, BothTabsInputBarsKeepToTheHomeColumn) {
    for (QSize size : {QSize(393, 852), QSize(1920, 1080), QSize(320, 480)}) {
        for (bool resized : {false, true}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << (resized ? " resized" : " made"));
            window->resize(resized ? QSize(393, 852) : size);
            settle();
            auto* tabbar = new TabbarViewController();
            ui::setRootViewController(window, tabbar);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            settle();
            // Both tabs are shown once at the size they are made at (a screen's sizes follow the
            // window's width when it is made).
            for (int index : {1, 0}) {
                QTest::mouseClick(tabbar->tabBar()->itemButton(index), Qt::LeftButton);
                settle();
            }
            window->resize(size);
            settle();
            processEventsFor(300);
            settle();
            auto* home = qobject_cast<TabHomeViewController*>(tabbar->homeTab());
            ASSERT_NE(home, nullptr);
            const QRect column(home->tutorSectionView->mapTo(window, QPoint(0, 0)), home->tutorSectionView->size());
            EXPECT_NEAR(column.left(), (size.width() - column.width()) / 2.0, 1.0) << "the home column is centred";
            if (size.width() <= 393) EXPECT_EQ(column.width(), size.width());

            struct Tab { int index; InputChatView* bar; };
            auto* chat = qobject_cast<TabChatViewController*>(tabbar->chatTab());
            ASSERT_NE(chat, nullptr);
            for (const Tab& tab : {Tab{0, home->inputChatView.get()}, Tab{1, chat->inputChatView.get()}}) {
                SCOPED_TRACE(tab.index == 0 ? "AI tab" : "Chat tab");
                QTest::mouseClick(tabbar->tabBar()->itemButton(tab.index), Qt::LeftButton);
                settle();
                ASSERT_TRUE(tab.bar->isVisible());
                auto place = [&](QWidget* view) { return QRect(view->mapTo(window, QPoint(0, 0)), view->size()); };
                EXPECT_EQ(place(tab.bar).left(), column.left());
                EXPECT_EQ(place(tab.bar).width(), column.width());
                if (size == QSize(393, 852)) {
                    // today's phone layout: the box 16 in from the window's sides
                    EXPECT_EQ(place(tab.bar->frameView).left(), 16);
                    EXPECT_EQ(place(tab.bar->frameView).width(), 361);
                }

                QTest::mouseClick(tab.bar->openKeyboardButton, Qt::LeftButton);
                settle();
                QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : window.data(), "Hello");
                settle();
                EXPECT_EQ(tab.bar->inputTextView->text(), QStringLiteral("Hello")) << "the bar opened and took the typing";
                const QRect box = place(tab.bar->frameView);
                EXPECT_GE(box.left(), column.left());
                EXPECT_LE(box.right(), column.right());
                EXPECT_EQ(box.left() - column.left(), column.right() - box.right()) << "the box is centred in the column";
                screenshot(QStringLiteral("size-input-bar-tab%1-%2x%3%4")
                               .arg(tab.index)
                               .arg(size.width())
                               .arg(size.height())
                               .arg(resized ? "-resized" : ""));
                tab.bar->inputTextView->clear();
                tab.bar->inputTextView->clearFocus();
                settle();
            }
        }
    }
}

// A later start goes straight to the tab bar, building its screens in the window it opens in. At
// every shape of that window the Chat tab's bar sits right on the tab bar with the list running
// down to it (no band under the bar), and on a wide window the list keeps to the same centred
// column as the bar.
TEST_F(WindowSizes, ALaterLaunchShowsTheChatTabsBarRightOnTheTabBarAndItsListInTheColumn) {
    // Only what the test looks at: ads stay away (the fixture keeps the home tab's review prompt away).
    turnOffInterstitialAds();
    auto& userDefault = UserDefaultService::shared();
    const bool firstLaunch = userDefault.isFirstLaunch();
    userDefault.setIsFirstLaunch(false);
    // The same data at each start: a dozen conversations, more than a short window shows.
    std::vector<ChatPtr> chats;
    for (int i = 0; i < 12; ++i)
        chats.push_back(makeChat(ChatModel("c" + std::to_string(i), 0, 0, "Conversation " + std::to_string(i), "v1", "",
                                           std::nullopt, {})));
    auto& chatList = ModelManagerImpl::shared().chatListPublisher;
    const ChatListSnapshot storedList = chatList.value();
    chatList.accept(makeChatList(ChatListModel("1", chats)));

    for (QSize size : {QSize(320, 480), QSize(1920, 1080), QSize(393, 852)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window->resize(size);
        settle();
        auto* navigation = new ui::NavigationController(new RootViewController());
        ui::setRootViewController(window, navigation);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(waitUntil([&] {
            return qobject_cast<TabbarViewController*>(navigation->topViewController()) && !navigation->isTransitioning();
        }, 10000));
        auto* tabbar = qobject_cast<TabbarViewController*>(navigation->topViewController());
        settle();
        QTest::mouseClick(tabbar->tabBar()->itemButton(1), Qt::LeftButton);
        settle();
        auto* chat = qobject_cast<TabChatViewController*>(tabbar->chatTab());
        ASSERT_NE(chat, nullptr);
        ASSERT_TRUE(waitUntil([&] { return chat->isVisible() && chat->inputChatView->isVisible(); }, 5000));
        settle();

        const QRect bar = placeIn(chat->inputChatView.get(), window);
        const QRect tabs = placeIn(tabbar->tabBar(), window);
        const QRect list = placeIn(chat->historyTableView.get(), window);
        EXPECT_EQ(bar.bottom() + 1, tabs.top()) << "the bar sits right on the tab bar";
        EXPECT_EQ(list.bottom() + 1, bar.top()) << "the list runs down to the bar";

        const int column = std::min(size.width(), 600);
        const double inset = 20 * designScale();  // the screen was built at this size
        EXPECT_EQ(bar.width(), column);
        EXPECT_NEAR(bar.left(), (size.width() - column) / 2.0, 1.0) << "the bar is centred";
        EXPECT_NEAR(list.left(), bar.left() + inset, 1.0) << "the list keeps to the bar's column";
        EXPECT_NEAR(list.right(), bar.right() - inset, 1.0);
        if (size.width() == 393) {
            // the phone's layout: the list 20 in from the window's sides, the bar across it
            EXPECT_EQ(list.left(), 20);
            EXPECT_EQ(list.width(), 353);
            EXPECT_EQ(bar.left(), 0);
        }
        screenshot(QStringLiteral("later-launch-chat-tab-%1x%2").arg(size.width()).arg(size.height()));
        ui::setRootViewController(window, new ui::ViewController());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    userDefault.setIsFirstLaunch(firstLaunch);
    chatList.accept(storedList);
}

// Continue keeps 26 above the bottom margin while the window is taller than 375:667 and 20 when
// it is not, however often a resize changes that, and whichever shape the page was built at.
TEST_F(WindowSizes, OnboardingsContinueFollowsTheWindowsShapeWhenItIsResized) {
    for (QSize built : {QSize(393, 852), QSize(393, 600)}) {
        SCOPED_TRACE(testing::Message() << "built at " << built.width() << "x" << built.height());
        window->resize(built);
        settle();
        auto* navigation = new ui::NavigationController(new ui::ViewController());
        ui::setRootViewController(window, navigation);
        auto* onboarding = new OnboardingV1ViewController();
        navigation->pushViewController(onboarding, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        struct Case { QSize size; int gap; };
        for (const Case& c : {Case{{393, 852}, 26 + 8}, Case{{393, 600}, 20 + 8}, Case{{393, 852}, 26 + 8},
                              Case{{320, 480}, 20 + 8}}) {
            SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
            window->resize(c.size);
            settle();
            // built 393 wide: its sizes are the design's own
            EXPECT_EQ(window->height() - (placeIn(onboarding->continueButton.get(), window).bottom() + 1), c.gap);
        }
    }
}
