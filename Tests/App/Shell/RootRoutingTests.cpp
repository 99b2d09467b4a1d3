#include "ShellFixture.h"

#include "EventLoop.h"
#include "RemoteConfig/RemoteConfig.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "TestEnvironment.h"
#include "Views/Onboarding/Ver1/OnboardingV1ViewController.h"
#include "Views/Root/RootViewController.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "VirtualTime.h"

namespace {
// A configuration client over the shipped defaults (and a service address, when given) and the
// manager that reads it, with a root screen in a navigation stack in the window.
struct RootHarness {
    std::unique_ptr<RemoteConfig> client;
    std::unique_ptr<RemoteConfigManagerImpl> manager;
    nav::NavigationController* navigation = nullptr;
    RootViewController* root = nullptr;

    RootHarness(ui::Window* window, const QString& url = {}) {
        currentModelVersion.reset();
        remoteConfigLoaded = false;
        RemoteConfig::Options options;
        options.url = url;
        options.cacheDirectory = QDir(TestEnvironment::home()).filePath(QStringLiteral("cache/remote-config"));
        options.requestTimeoutMs = 2000;
        client = std::make_unique<RemoteConfig>(options);
        manager = std::make_unique<RemoteConfigManagerImpl>(UserDefaultService::shared(), *client);
        root = new RootViewController(*manager);
        navigation = new nav::NavigationController(root);
        nav::setRootViewController(window, navigation);
    }
    ~RootHarness() {
        // The screens go with the window; the manager and client outlive no screen that reads them.
        manager.reset();
        client.reset();
    }
    QList<nav::ViewController*> stack() const { return navigation->viewControllers(); }
};
}  // namespace

class RootRouting : public ShellFixture {};

TEST_F(RootRouting, RoutesOnce1Point5SecondsAfterConfigurationToOnboardingOrTheTabBar) {
    struct Case {
        bool firstLaunch;
        bool expectOnboarding;
    };
    for (auto c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.firstLaunch);
        VirtualTime time;
        UserDefaultService::shared().setIsFirstLaunch(c.firstLaunch);
        RootHarness h(window);
        time.advance(0);
        ASSERT_TRUE(h.manager->didGetConfigPublisher.value());
        time.advance(RootViewController::routeDelay - 0.01);
        EXPECT_EQ(h.stack().size(), 1);
        time.advance(0.01);
        ASSERT_EQ(h.stack().size(), 2);
        if (c.expectOnboarding) EXPECT_NE(qobject_cast<OnboardingV1ViewController*>(h.stack().last()), nullptr);
        else EXPECT_NE(qobject_cast<TabbarViewController*>(h.stack().last()), nullptr);

        // Real-time updates signal again; the app stays where it went.
        h.manager->didGetConfigPublisher.accept(true);
        h.manager->processConfigValues();
        time.advance(5);
        EXPECT_EQ(h.stack().size(), 2);
        nav::setRootViewController(window, new nav::ViewController());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RootRouting, WithoutConfigurationTheLaunchLookStays) {
    VirtualTime time;
    RootHarness h(window);
    // Nothing processed: the signal has not come.
    h.manager->didGetConfigPublisher.accept(false);
    EXPECT_FALSE(h.root->hasRouted());
    EXPECT_EQ(h.stack().size(), 1);
}

TEST_F(RootRouting, AnOfflineLaunchRoutesWithTheShippedConfiguration) {
    // Nothing listens on port 1: the fetch fails and the active (shipped) configuration is used.
    RootHarness h(window, QStringLiteral("http://127.0.0.1:1/config"));
    ASSERT_TRUE(waitUntil([&] { return h.stack().size() == 2; }, 10000));
    EXPECT_NE(qobject_cast<OnboardingV1ViewController*>(h.stack().last()), nullptr);
    EXPECT_TRUE(remoteConfigLoaded);
}

TEST_F(RootRouting, TheLaunchLookTypesThePersonaName) {
    VirtualTime time;
    RootHarness h(window);
    settle();
    EXPECT_EQ(h.root->appIconLabel->text(), QStringLiteral("O"));
    EXPECT_EQ(h.root->writtenLabel->text(), QStringLiteral("From"));
    EXPECT_EQ(h.root->modelLabel->text(), QStringLiteral("morvask"));
    time.advance(1.0 + 0.001);
    EXPECT_EQ(h.root->appIconLabel->text(), QStringLiteral("OX"));
    time.advance(0.15);
    EXPECT_EQ(h.root->appIconLabel->text(), QStringLiteral("OXU"));
    // The label sits in the middle of the screen, the maker's name at the bottom.
    settle();
    const QRect label = h.root->appIconLabel->geometry();
    EXPECT_NEAR(label.center().x(), window->width() / 2, 2);
    EXPECT_NEAR(label.center().y(), window->height() / 2, 2);
    EXPECT_GT(h.root->modelLabel->geometry().top(), h.root->writtenLabel->geometry().bottom() - 1);
    EXPECT_GT(h.root->modelLabel->geometry().bottom(), window->height() - 60);
    waitUntil([&] { return h.root->appIconLabel->alpha() >= 1.0; }, 2000);
    screenshot(QStringLiteral("launch"));
}
