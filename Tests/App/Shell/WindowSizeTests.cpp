#include "ShellFixture.h"

#include "Bases/BaseViewController.h"
#include "Models/ChatListModel.h"
#include "Services/UserDefaultService.h"
#include "System/TrackingPermission.h"
#include "Views/ImageTap/ImageTapViewController.h"
#include "Views/Onboarding/Ver1/OnboardingV1ViewController.h"
#include "QuitGuard.h"
#include "Views/Popup/SystemQuestionPopup.h"
#include "Views/Root/RootViewController.h"
#include "Views/Cell/TutorSection.h"
#include "Views/Components/InputChatView.h"
#include "Views/TabChat/TabChatViewController.h"
#include "Views/TabHome/TabHomeViewController.h"
#include "Views/TabHome/TaskDragViewController.h"
#include "Views/TabHome/TaskEditViewController.h"
#include "Views/TabHome/TutorDragViewController.h"
#include "Views/TabHome/TutorEditViewController.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Widgets/Button.h"
#include "Widgets/TableView.h"
#include "Widgets/Label.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QDir>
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
    // A button a person cannot reach: out of the window, and not in a list or form that scrolls
    // it in (then its scroll area must be inside instead; a carousel's other pages are so too).
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->size().isEmpty()) continue;
        QWidget* reach = button;
        for (QWidget* up = button->parentWidget(); up && up != window; up = up->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(up)) reach = up;
        if (!inside.contains(QRect(reach->mapTo(window, QPoint(0, 0)), reach->size()))) {
            QString name = QString::fromLatin1(button->metaObject()->className());
            for (ui::Label* label : button->findChildren<ui::Label*>())
                if (!label->text().isEmpty()) name = label->text();
            found.push_back("out of reach: " + name.toStdString());
        }
    }
    return found;
}

QRect placeIn(const QWidget* view, const QWidget* window) { return QRect(view->mapTo(window, QPoint(0, 0)), view->size()); }

// A photo of one colour as the base64 text a conversation stores.
QString pngBase64(QSize size, const QColor& colour = QColor(230, 20, 160)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// The pictures saved so far.
int savedPictures() { return int(QDir(picturesFolder()).entryList(QDir::Files).size()); }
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
    checkEverySize(QStringLiteral("closing-question"), [&] {
        tabs();
        qDeleteAll(window->findChildren<SystemQuestionPopup*>());
        SystemQuestionPopup::present(nullptr, QuitGuard::closingQuestion(), [](SystemQuestionAnswer) {});
    });
    qDeleteAll(window->findChildren<SystemQuestionPopup*>());
    checkEverySize(QStringLiteral("error"), [&] {
        BaseViewController* screen = tabs();
        screen->setupErrorPopup();
        screen->showErrorPopup();
    });
    checkEverySize(QStringLiteral("tutor-creation"), [&] {
        BaseViewController* screen = tabs();
        screen->setupTutorCreatePopup([] {});
        screen->showTutorCreatePopup();
    });
    checkEverySize(QStringLiteral("review-request"), [&] { tabs()->showReviewRequestPopup(); });
    checkEverySize(QStringLiteral("rename"), [&] {
        BaseViewController* screen = tabs();
        screen->setupUpdateTitleChatPopup();
        screen->showUpdateTitleChatPopup("c1", "A conversation");
    });
    checkEverySize(QStringLiteral("open-failure"), [&] {
        tabs()->showOpenFailure(OpenFailurePopup::link(QUrl(QStringLiteral("https://example.test/page"))));
    });
}

// The screens pushed over the tabs and the picture viewer, at every size.
TEST_F(WindowSizes, TheEditorsTheTutorListAndThePictureViewerKeepTheirShapeAtAnySize) {
    auto push = [&](ui::ViewController* screen) {
        auto* navigation = new ui::NavigationController(new ui::ViewController());
        ui::setRootViewController(window, navigation);
        navigation->pushViewController(screen, false);
    };
    checkEverySize(QStringLiteral("tutor-editor"), [&] { push(new TutorEditViewController()); });
    checkEverySize(QStringLiteral("task-editor"), [&] { push(new TaskEditViewController()); });
    checkEverySize(QStringLiteral("tutor-list"), [&] { push(new TutorDragViewController()); });
    checkEverySize(QStringLiteral("task-list"), [&] { push(new TaskDragViewController()); });
    checkEverySize(QStringLiteral("picture-viewer"), [&] {
        qDeleteAll(window->findChildren<ImageTapViewController*>());  // the one shown before
        auto* screen = new ui::ViewController();
        ui::setRootViewController(window, screen);
        auto* viewer = new ImageTapViewController();
        viewer->imageData = pngBase64(QSize(300, 200));
        screen->present(viewer, false);
    });
}

// The picture viewer over a conversation, in a tall, a small and two landscape windows (made at
// that size, or made at a phone's and then resized, as a maximized window is): close, the
// picture, Share and Save all lie in the window's centred column, the picture is a square showing
// the photo at its own proportions, and a click of the mouse where Save is saves the photo.
TEST_F(WindowSizes, ThePictureViewersPictureAndButtonsFitInTheWindowAtAnySize) {
    const QColor photoColour(230, 20, 160);
    for (QSize size : {QSize(393, 852), QSize(320, 480), QSize(1280, 800), QSize(1920, 1080)}) {
        for (bool resized : {false, true}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << (resized ? " resized" : " made"));
            window->resize(resized ? QSize(393, 852) : size);
            settle();
            auto* screen = new ui::ViewController();
            ui::setRootViewController(window, screen);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QPointer<ImageTapViewController> viewer = new ImageTapViewController();
            viewer->imageData = pngBase64(QSize(300, 200), photoColour);
            screen->present(viewer, false);
            settle();
            window->resize(size);
            settle();
            ASSERT_TRUE(viewer && viewer->isVisible());
            ASSERT_TRUE(viewer->tapImageView->hasImage());

            const QRect inside = window->rect();
            const int column = std::min(size.width(), 600);
            const int columnLeft = (size.width() - column) / 2;
            struct Part { const char* name; QWidget* view; };
            for (const Part& part : {Part{"close", viewer->closeButton.get()}, Part{"picture", viewer->tapImageView.get()},
                                     Part{"Share", viewer->shareButton.get()}, Part{"Save", viewer->saveButton.get()}}) {
                SCOPED_TRACE(part.name);
                const QRect place = placeIn(part.view, window);
                EXPECT_FALSE(place.isEmpty());
                EXPECT_TRUE(inside.contains(place)) << "at " << place.x() << "," << place.y() << " " << place.width() << "x"
                                                    << place.height();
                EXPECT_GE(place.left(), columnLeft - 1) << "in the column";
                EXPECT_LE(place.right(), columnLeft + column) << "in the column";
            }
            const QRect picture = placeIn(viewer->tapImageView.get(), window);
            EXPECT_NEAR(picture.width(), picture.height(), 1) << "the picture's frame stays a square";
            EXPECT_NEAR(picture.center().x(), size.width() / 2.0, 1) << "centred";
            if (size.width() <= 600 && size.height() >= 852) {
                EXPECT_EQ(picture.width(), size.width()) << "as wide as a phone";
            }
            // The photo shows whole at its own 3:2 proportions.
            const QImage shown = viewer->tapImageView->grab().toImage();
            QRect photo;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixelColor(x, y) == photoColour) photo |= QRect(x, y, 1, 1);
            ASSERT_FALSE(photo.isEmpty());
            EXPECT_NEAR(double(photo.width()) / photo.height(), 1.5, 0.03);
            EXPECT_NEAR(photo.width(), picture.width(), 1) << "as large as the frame allows";
            screenshot(QStringLiteral("picture-viewer-%1x%2%3").arg(size.width()).arg(size.height()).arg(resized ? "-resized" : ""));

            // A click where a person sees Save, delivered to the window as the mouse would.
            const QPoint save = placeIn(viewer->saveButton.get(), window).center();
            const int saved = savedPictures();
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, save);
            EXPECT_TRUE(waitUntil([&] { return savedPictures() == saved + 1; }, 5000))
                << "nothing saved after a click at " << save.x() << "," << save.y();
            viewer->dismiss(false);
            ui::setRootViewController(window, new ui::ViewController());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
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
