#include "AppDelegate.h"
#include "Consent/ConsentForm.h"
#include "System/TrackingPermission.h"
#include "ShellFixture.h"

#include "Services/ChatHistoryStore.h"
#include "Services/UserDefaultService.h"
#include "Views/Root/RootViewController.h"
#include "Views/Tabbar/ChatHistoryNotice.h"
#include "Views/Popup/SystemQuestionPopup.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "VirtualTime.h"
#include "ShownNotices.h"
#include "Widgets/Label.h"

#include <QDir>
#include <QTest>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>

namespace {

struct NoticeCase {
    const char* name;
    std::function<void(const std::string& path)> writeHistory;
    bool told;
    QString says;  // a part of the notice
};

void writeSqliteFile(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
}

void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

QStringList keptCopies() {
    return QDir(QString::fromStdString(std::filesystem::path(ChatHistoryStore::defaultPath()).parent_path().string()))
        .entryList({QStringLiteral("chat-history.sqlite3.corrupt-*")}, QDir::Files | QDir::Dirs);
}

// Launches the app into the fixture's window, with no app-open ad, and hands back its navigation.
void launchInto(AppDelegate& delegate, QWidget* window, ui::NavigationController*& navigation) {
    delegate.makeWindow = [window] { return window; };
    delegate.showAppOpenAd = [] { return rx::Observable<bool>::just(false); };
    ASSERT_TRUE(delegate.didFinishLaunching());
    ASSERT_TRUE(waitUntil([&] { return delegate.isLaunchFinished(); }, 5000));
    delegate.window = nullptr;  // the fixture owns the window
    navigation = qobject_cast<ui::NavigationController*>(ui::rootViewController(window));
    ASSERT_NE(navigation, nullptr);
}

// The main screen once it is on top and on screen; nullptr before.
TabbarViewController* mainScreenOn(ui::NavigationController* navigation) {
    auto* tabbar = qobject_cast<TabbarViewController*>(navigation->topViewController());
    return tabbar && tabbar->isOnScreen() ? tabbar : nullptr;
}

}  // namespace

class ChatHistoryNoticeAtLaunch : public ShellFixture, public ::testing::WithParamInterface<NoticeCase> {
protected:
    // The file is there before any part of the app opens the history, as at a real launch.
    void SetUp() override {
        std::filesystem::create_directories(std::filesystem::path(ChatHistoryStore::defaultPath()).parent_path());
        GetParam().writeHistory(ChatHistoryStore::defaultPath());
        ShellFixture::SetUp();
    }
};

// The app launched over a chat-history file it cannot use says so on the main screen, once, with
// the file's name; a file with nothing in it is not worth a word.
TEST_P(ChatHistoryNoticeAtLaunch, TheMainScreenTellsOnceWithTheFileName) {
    const NoticeCase& c = GetParam();
    VirtualTime time;
    UserDefaultService::shared().setIsFirstLaunch(false);

    AppDelegate delegate;
    ui::NavigationController* navigation = nullptr;
    ASSERT_NO_FATAL_FAILURE(launchInto(delegate, window, navigation));

    // The launch look hands over to the main screen.
    time.advance(RootViewController::routeDelay);
    TabbarViewController* tabbar = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tabbar = mainScreenOn(navigation)) != nullptr; }, 10000));

    QString notice;
    if (c.told) {
        ASSERT_TRUE(waitUntil([&] { return !shownNotices(window).isEmpty(); }));
        notice = shownNotices(window).front();
        EXPECT_TRUE(notice.contains(c.says)) << notice.toStdString();
        const QStringList kept = keptCopies();
        if (!kept.isEmpty()) {
            EXPECT_EQ(kept.size(), 1);
            EXPECT_TRUE(notice.contains(kept.front())) << "names the kept copy: " << notice.toStdString();
        }
    }
    screenshot(QStringLiteral("chat-history-notice-%1").arg(QString::fromLatin1(c.name)));
    EXPECT_EQ(shownNotices(window), c.told ? QStringList{notice} : QStringList{});

    // The main screen shown again tells nothing more, nor does another one (as the end of the
    // onboarding makes).
    navigation->pushViewController(new ui::ViewController(), false);
    navigation->popViewController(false);
    settle();
    EXPECT_EQ(shownNotices(tabbar), c.told ? QStringList{notice} : QStringList{});
    auto* second = new TabbarViewController();
    navigation->pushViewController(second, false);
    settle();
    EXPECT_TRUE(second->isOnScreen());
    EXPECT_TRUE(shownNotices(second).isEmpty());

    // It goes by itself once it has been in view for its time, not while another screen is over it.
    time.advance(ChatHistoryNotice::duration);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tabbar->findChildren<QWidget*>(QStringLiteral("ui.toast")).size(), c.told ? 1 : 0);
    navigation->popViewController(false);
    settle();
    time.advance(ChatHistoryNotice::duration);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tabbar->findChildren<QWidget*>(QStringLiteral("ui.toast")).isEmpty());
    ui::setRootViewController(window, new ui::ViewController());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChatHistoryNoticeAtLaunch,
    ::testing::Values(
        NoticeCase{"unreadable", [](const std::string& path) { std::ofstream(path) << "half a history, then the disk died"; },
                   true, QStringLiteral("could not be read")},
        NoticeCase{"without_tables", [](const std::string& path) { writeSqliteFile(path, "PRAGMA user_version = 3;"); },
                   true, QStringLiteral("could not be read")},
        NoticeCase{"newer_version",
                   [](const std::string& path) {
                       writeSqliteFile(path, "CREATE TABLE conversation (x); PRAGMA user_version = 4;");
                   },
                   true, QStringLiteral("\"chat-history.sqlite3\" was saved by a newer version")},
        NoticeCase{"folder", [](const std::string& path) { std::filesystem::create_directories(path); }, true,
                   QStringLiteral("could not be read")},
        NoticeCase{"zero_bytes", [](const std::string& path) { std::ofstream(path).flush(); }, false, QString()}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

// The questions asked at start (tracking, then ad consent) lie over the whole window: the notice
// beneath them waits, and is in view for its whole time once they are answered.
class ChatHistoryNoticeUnderQuestions : public ShellFixture {
protected:
    void SetUp() override {
        std::filesystem::create_directories(std::filesystem::path(ChatHistoryStore::defaultPath()).parent_path());
        std::ofstream(ChatHistoryStore::defaultPath()) << "half a history, then the disk died";
        ShellFixture::SetUp();
        SystemQuestionPopup::installAsPresenter();
    }
    void TearDown() override {
        TrackingPermission::shared().setQuestionPresenter(nullptr);
        ConsentForm::setPresenter(nullptr);
        ShellFixture::TearDown();
    }
};

TEST_F(ChatHistoryNoticeUnderQuestions, TheNoticeWaitsForTheQuestionToBeAnsweredAndThenStaysItsTime) {
    VirtualTime time;
    UserDefaultService::shared().setIsFirstLaunch(false);
    AppDelegate delegate;
    ui::NavigationController* navigation = nullptr;
    ASSERT_NO_FATAL_FAILURE(launchInto(delegate, window, navigation));

    // The app becomes active and asks about tracking over the launch look.
    delegate.applicationDidBecomeActive();
    auto question = [&] { return window->findChild<SystemQuestionPopup*>(); };
    ASSERT_TRUE(waitUntil([&] { return question() && question()->isVisible(); }, 5000));

    // The main screen comes up beneath the question, with the notice.
    time.advance(RootViewController::routeDelay);
    TabbarViewController* tabbar = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tabbar = mainScreenOn(navigation)) != nullptr; }, 10000));
    auto notices = [&] { return tabbar->findChildren<QWidget*>(QStringLiteral("ui.toast")); };
    ASSERT_TRUE(waitUntil([&] { return notices().size() == 1; }));

    // The person takes their time over the question: the notice is still there when it goes.
    time.advance(3 * ChatHistoryNotice::duration);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(notices().size(), 1) << "the notice ran out beneath the question";
    ASSERT_TRUE(question());
    ui::Button* allow = question()->acceptButton.get();
    QTest::mouseClick(allow, Qt::LeftButton, {}, allow->rect().center());
    time.advance(0.5);  // taps are delivered on the main scheduler, at most one in 0.3 s
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(question(), nullptr);
    const QStringList shown = shownNotices(window);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().contains(QStringLiteral("could not be read"))) << shown.front().toStdString();
    screenshot(QStringLiteral("chat-history-notice-after-question"));

    // Now in view (since the answer, half a second ago), it stays its whole time, and then goes.
    time.advance(ChatHistoryNotice::duration - 1.0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownNotices(window), shown);
    time.advance(1.0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(notices().isEmpty());
    ui::setRootViewController(window, new ui::ViewController());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
