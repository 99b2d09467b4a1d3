#include "AppDelegate.h"
#include "ShellFixture.h"

#include "Services/ChatHistoryStore.h"
#include "Services/UserDefaultService.h"
#include "Views/Root/RootViewController.h"
#include "Views/Tabbar/ChatHistoryNotice.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "VirtualTime.h"
#include "Widgets/Label.h"

#include <QDir>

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

// The texts of the toasts shown in a view.
QStringList shownNotices(QWidget* view) {
    QStringList texts;
    for (auto* toast : view->findChildren<QWidget*>(QStringLiteral("ui.toast"))) {
        if (!toast->isVisible()) continue;
        for (auto* label : toast->findChildren<ui::Label*>()) texts << label->text();
    }
    return texts;
}

QStringList keptCopies() {
    return QDir(QString::fromStdString(std::filesystem::path(ChatHistoryStore::defaultPath()).parent_path().string()))
        .entryList({QStringLiteral("chat-history.sqlite3.corrupt-*")}, QDir::Files);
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
    delegate.makeWindow = [this] { return window.data(); };
    delegate.showAppOpenAd = [] { return rx::Observable<bool>::just(false); };
    ASSERT_TRUE(delegate.didFinishLaunching());
    ASSERT_TRUE(waitUntil([&] { return delegate.isLaunchFinished(); }, 5000));
    delegate.window = nullptr;  // the fixture owns the window
    auto* navigation = qobject_cast<ui::NavigationController*>(ui::rootViewController(window));
    ASSERT_NE(navigation, nullptr);

    // The launch look hands over to the main screen.
    time.advance(RootViewController::routeDelay);
    TabbarViewController* tabbar = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        tabbar = qobject_cast<TabbarViewController*>(navigation->topViewController());
        return tabbar && tabbar->isOnScreen();
    }, 10000));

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

    // It goes by itself.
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
        NoticeCase{"zero_bytes", [](const std::string& path) { std::ofstream(path).flush(); }, false, QString()}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });
