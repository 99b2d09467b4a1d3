#include "AppDelegate.h"
#include "HistoryLock.h"
#include "ShellFixture.h"

#include "Ads/MobileAds.h"
#include "Analytics/Analytics.h"
#include "Consent/ConsentInformation.h"
#include "Services/ChatHistoryStore.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "System/IdleTimer.h"
#include "System/TrackingPermission.h"
#include "Views/Root/LaunchScreen.h"
#include "Widgets/ImageView.h"
#include "Views/Root/SplashViewController.h"

#include <QElapsedTimer>


namespace {
int firstOpenEvents(const Analytics::MemorySink& sink) {
    int count = 0;
    for (const auto& event : sink.events()) count += event.name == "qv_first_open";
    return count;
}

// A launch over a test window with a plain root screen; the app-open ad is counted, not shown.
struct Launch {
    AppDelegate delegate;
    int adRequests = 0;
    explicit Launch(QWidget* window, ui::ViewController* root = nullptr) {
        delegate.makeWindow = [window] { return window; };
        delegate.makeRootViewController = [root] { return root ? root : new ui::ViewController(); };
        delegate.showAppOpenAd = [this] {
            ++adRequests;
            return rx::Observable<bool>::just(false);
        };
        EXPECT_TRUE(delegate.didFinishLaunching());
        // The history and the root screen come right after the window's first frame.
        EXPECT_TRUE(waitUntil([this] { return delegate.isLaunchFinished(); }, 5000));
        delegate.window = nullptr;  // the fixture owns the window
    }
};

std::optional<ChatListSnapshot> storedList() {
    auto store = ChatHistoryStore::openDefault();
    EXPECT_TRUE(store.ok());
    auto list = store.value()->readChatList("1");
    EXPECT_TRUE(list.ok());
    return list.value();
}
}  // namespace

class LaunchSequence : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        remoteConfigLoaded = false;
        TrackingPermission::shared().setPrompter([this](TrackingPermission::Completion done) {
            ++prompts;
            done(answer);
        });
    }
    void TearDown() override {
        TrackingPermission::shared().setPrompter(nullptr);
        remoteConfigLoaded = false;
        ShellFixture::TearDown();
    }
    int prompts = 0;
    TrackingPermission::Status answer = TrackingPermission::Status::authorized;
};

TEST_F(LaunchSequence, FirstLaunchLogsFirstOpenCreatesTheChatListAndShowsTheRootInAStack) {
    Analytics::MemorySink events;
    auto* root = new ui::ViewController();
    Launch launch(window, root);

    EXPECT_EQ(firstOpenEvents(events), 1);
    auto list = storedList();
    ASSERT_TRUE(list && *list);
    EXPECT_EQ((*list)->id, "1");
    EXPECT_TRUE((*list)->chatList.empty());
    EXPECT_TRUE(UserDefaultService::shared().isCreateRealm());
    auto* navigation = qobject_cast<ui::NavigationController*>(ui::rootViewController(window));
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->viewControllers(), std::vector<ui::ViewController*>{root});
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(navigation->isHeroEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(IdleTimer::shared().isIdleTimerDisabled());
}

TEST_F(LaunchSequence, TheFirstFrameShowsTheStillLaunchLookBeforeTheHistoryIsOpened) {
    Analytics::MemorySink events;
    AppDelegate delegate;
    delegate.makeWindow = [this] { return window.data(); };
    delegate.makeRootViewController = [] { return new ui::ViewController(); };
    bool rootShownFirst = false;
    delegate.afterLaunch([&] { rootShownFirst = true; });
    ASSERT_TRUE(delegate.didFinishLaunching());
    auto* phoneWindow = qobject_cast<ui::Window*>(window.data());
    ASSERT_NE(phoneWindow, nullptr);
    EXPECT_NE(qobject_cast<LaunchScreen*>(phoneWindow->rootView()), nullptr);
    EXPECT_FALSE(delegate.isLaunchFinished());
    EXPECT_EQ(firstOpenEvents(events), 0);
    ASSERT_TRUE(waitUntil([&] { return delegate.isLaunchFinished(); }, 5000));
    EXPECT_TRUE(rootShownFirst);
    EXPECT_NE(qobject_cast<ui::NavigationController*>(ui::rootViewController(window)), nullptr);
    EXPECT_EQ(firstOpenEvents(events), 1);
    EXPECT_TRUE(storedList().has_value());
    // Waiting for a finished launch runs at once.
    bool late = false;
    delegate.afterLaunch([&] { late = true; });
    EXPECT_TRUE(late);
    delegate.window = nullptr;
}

TEST_F(LaunchSequence, LaterLaunchesKeepTheOneRecordAndLogFirstOpenOnlyUntilOnboardingEnds) {
    auto& userDefault = UserDefaultService::shared();
    Analytics::MemorySink events;
    { Launch first(window); }
    // The user put a conversation in the list; a second launch before onboarding ended must
    // leave it, and still counts as a first open.
    auto store = ChatHistoryStore::openDefault().value();
    auto chat = std::make_shared<ChatModel>();
    chat->id = "42";
    chat->title = "kept";
    ASSERT_TRUE(store->saveChatList(makeChatList(ChatListModel("1", {chat}))).ok());
    { Launch second(window); }
    EXPECT_EQ(firstOpenEvents(events), 2);
    ASSERT_EQ(storedList().value()->chatList.size(), 1u);
    EXPECT_EQ(storedList().value()->chatList[0]->title, "kept");

    userDefault.setIsFirstLaunch(false);
    { Launch later(window); }
    EXPECT_EQ(firstOpenEvents(events), 2);
}

TEST_F(LaunchSequence, ADatabaseWithoutTheRecordGetsItEvenWhenTheFlagSaysItWasMade) {
    // The flag survived but the database did not (replaced, or set aside as unusable).
    UserDefaultService::shared().setIsCreateRealm(true);
    Launch launch(window);
    auto list = storedList();
    ASSERT_TRUE(list && *list);
    EXPECT_EQ((*list)->id, "1");
}

TEST_F(LaunchSequence, ActivationOffersTheAppOpenAdOnlyOnAReturnAfterConfigurationOutsideTheFirstLaunch) {
    struct Case {
        const char* name;
        bool enteredBackground, configLoaded, firstLaunch, splashRoot;
        int adRequests;
        bool backgroundAfter;
    };
    const Case cases[] = {
        {"return after configuration", true, true, false, false, 1, false},
        {"configuration not loaded yet", true, false, false, false, 0, true},
        {"still the first launch", true, true, true, false, 0, true},
        {"no return from background", false, true, false, false, 0, false},
        {"splash as root", true, true, false, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& userDefault = UserDefaultService::shared();
        userDefault.setIsFirstLaunch(c.firstLaunch);
        Launch launch(window);
        if (c.splashRoot) {
            // The splash asks for consent: here it is not required and answers at once, so that
            // no consent form opens after the case (its screen gone, over a later test).
            ConsentInformation::TestMode consent;
            consent.required = false;
            consent.updateDelay = 0;
            ConsentInformation::shared().setTestMode(consent);
            ui::setRootViewController(window, new SplashViewController());
        }
        launch.delegate.window = window;
        remoteConfigLoaded = c.configLoaded;
        userDefault.setIsEnterBackground(false);
        if (c.enteredBackground) launch.delegate.applicationDidEnterBackground();
        launch.delegate.applicationDidBecomeActive();
        QCoreApplication::processEvents();
        EXPECT_EQ(launch.adRequests, c.adRequests);
        EXPECT_EQ(userDefault.isEnterBackground(), c.backgroundAfter);
        if (c.splashRoot) {
            EXPECT_TRUE(waitUntil([] {
                return ConsentInformation::shared().consentStatus() == ConsentInformation::Status::notRequired;
            }));
            MobileAds::shared().reset();
            ConsentInformation::shared().reset();
        }
        launch.delegate.window = nullptr;
    }
}

TEST_F(LaunchSequence, AWaitingReturnIsOfferedTheAdOnceConfigurationHasArrived) {
    UserDefaultService::shared().setIsFirstLaunch(false);
    Launch launch(window);
    launch.delegate.window = window;
    launch.delegate.applicationDidEnterBackground();
    launch.delegate.applicationDidBecomeActive();
    EXPECT_EQ(launch.adRequests, 0);
    remoteConfigLoaded = true;
    launch.delegate.applicationDidBecomeActive();
    launch.delegate.applicationDidBecomeActive();
    EXPECT_EQ(launch.adRequests, 1);
    launch.delegate.window = nullptr;
}

TEST_F(LaunchSequence, TrackingPermissionIsAskedOnceAndRemembered) {
    Launch launch(window);
    answer = TrackingPermission::Status::denied;
    launch.delegate.applicationDidBecomeActive();
    QCoreApplication::processEvents();
    launch.delegate.applicationDidBecomeActive();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "disable tracking"), 2);
    EXPECT_EQ(TrackingPermission::shared().status(), TrackingPermission::Status::denied);
}

TEST_F(LaunchSequence, TheStillLaunchLookIsDrawnLikeTheRootScreensPicture) {
    // The first frame paints the launch picture's shapes itself; the root screen then shows the
    // picture. Side by side they must look the same, or the hand-over would flash.
    for (QSize size : {QSize(393, 852), QSize(320, 480), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        LaunchScreen still;
        still.resize(size);
        ui::ImageView picture;
        picture.setImageNamed(QStringLiteral("LaunchImage"));
        picture.setContentMode(ui::ContentMode::aspectFill);
        picture.resize(size);
        QImage a(size, QImage::Format_RGB32), b(size, QImage::Format_RGB32);
        still.writtenLabel->hide();
        still.modelLabel->hide();
        still.render(&a);
        picture.render(&b);
        double difference = 0;
        for (int y = 0; y < size.height(); y += 4)
            for (int x = 0; x < size.width(); x += 4) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                difference = std::max<double>(difference, std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                                                              std::abs(p.blue() - q.blue()));
            }
        EXPECT_LE(difference, 24);  // at most ~8 levels a channel: antialiased edges
    }
}

// Another program holds the history over the launch: a write transaction, or a lock on the whole
// file. With the app's own patience for a lock the launch goes on as over a free file, the history
// held (see ModelManagerImpl): its app shows no more than a second later, not after the lock's wait.
TEST_F(LaunchSequence, ALaunchOverALockedHistoryComesAsSoonAsOneOverAFreeFile) {
    ASSERT_EQ(ChatHistoryStore::busyTimeout(), ChatHistoryStore::defaultBusyTimeout);
    const QByteArray home = qgetenv("OXU_HOME");
    // A data folder of its own, with an earlier run's history (closed again).
    auto useFolder = [&](const QString& name) {
        qputenv("OXU_HOME", QDir(QString::fromUtf8(home)).filePath(name).toUtf8());
        auto earlier = ChatHistoryStore::open(ChatHistoryStore::defaultPath());
        ASSERT_TRUE(earlier.ok()) << earlier.error().message;
        auto chat = std::make_shared<ChatModel>();
        chat->id = "42";
        ASSERT_TRUE(earlier.value()->saveChatList(makeChatList(ChatListModel("1", {chat}))).ok());
    };
    // What a launch does with the history, on the wall clock: the delegate's launch, then the data
    // manager's load (it was made before this test's folder).
    auto launchSeconds = [&] {
        QElapsedTimer clock;
        clock.start();
        {
            Launch launch(window);
            ModelManagerImpl::shared().loadChatHistory();
        }
        return clock.elapsed() / 1000.0;
    };
    for (const auto kind : {HistoryLock::Kind::writeTransaction, HistoryLock::Kind::wholeFile}) {
        const bool whole = kind == HistoryLock::Kind::wholeFile;
        SCOPED_TRACE(whole ? "whole file" : "write transaction");
        useFolder(whole ? QStringLiteral("free-whole") : QStringLiteral("free-write"));
        const double free = launchSeconds();
        ASSERT_FALSE(ModelManagerImpl::shared().isChatHistoryHeld());

        useFolder(whole ? QStringLiteral("locked-whole") : QStringLiteral("locked-write"));
        HistoryLock lock(ChatHistoryStore::defaultPath(), kind);
        const double locked = launchSeconds();
        EXPECT_TRUE(ModelManagerImpl::shared().isChatHistoryHeld()) << "the lock was met and the history held";
        EXPECT_LT(locked, free + 1.0) << "free " << free << " s, locked " << locked << " s";

        lock.release();
        EXPECT_TRUE(ModelManagerImpl::shared().saveHeldChanges(std::chrono::milliseconds(1000)).ok());
    }
    qputenv("OXU_HOME", home);
}
