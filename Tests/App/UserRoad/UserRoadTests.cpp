// The whole road through the running app, started as main starts it (same start-up objects and
// launch order, a fresh OXU_HOME, the dev backend as its own process) and driven only by clicks
// and keys on what the window shows. Each step leaves pictures under OXU_SCREENSHOTS.
#include "AppDelegate.h"
#include "AppLaunch.h"
#include "AudioFixtures.h"
#include "DevBackendProcess.h"
#include "RoadDriver.h"
#include "RoadSteps.h"
#include "TestEnvironment.h"

#include "Views/Popup/SystemQuestionPopup.h"
#include "Widgets/Screen.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {
// The relaunch runs as a second process of this program on the first run's folder.
const char* relaunchHomeVariable = "OXU_ROAD_HOME";
const char* relaunchTest = "UserRoadRelaunch.NoOnboardingAndEverythingIsStillThere";

// The app as main brings it up, over the given backend.
struct RunningApp {
    AppDelegate delegate;
    explicit RunningApp(const QString& backend) {
        qputenv("OXU_CONFIG_URL", (backend + QStringLiteral("/config")).toUtf8());
        AppLaunch::prepareApplication();
        delegate.didFinishLaunching();
        AppLaunch::startAfterLaunch(delegate);
    }
    QWidget* window() const { return delegate.window; }
};

}  // namespace

TEST(UserRoad, FromTheFirstLaunchThroughEveryScreenAndBackAfterARelaunch) {
    // Replies are read aloud all along the road: other tests' virtual microphone must not hear them.
    audiofixtures::SoundServerLock soundServer;
    DevBackendProcess backend;
    ASSERT_TRUE(backend.isRunning()) << "oxu-dev-backend did not start";
    const QString home = TestEnvironment::home();
    {
        RunningApp app(backend.baseUrl());
        ASSERT_NE(app.window(), nullptr);
        RoadDriver road(app.window());

        // 1. First launch: the tracking question, then ad consent, over the launch look.
        ASSERT_TRUE(road.waitFor(QStringLiteral("Allow")));
        road.screenshot(QStringLiteral("tracking-question"));
        road.click(QStringLiteral("Allow"));
        ASSERT_TRUE(road.waitFor(QStringLiteral("Decline")));
        road.screenshot(QStringLiteral("ad-consent"));
        // Declined: no ad will cover a later step.
        road.click(QStringLiteral("Decline"));
        ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Decline")));

        // The four onboarding pages, each moved on with Continue.
        for (int page = 1; page <= 4; ++page) {
            ASSERT_TRUE(road.waitFor(QStringLiteral("Continue"))) << "page " << page;
            road.screenshot(QStringLiteral("onboarding-%1").arg(page));
            road.click(QStringLiteral("Continue"));
        }
        ASSERT_TRUE(waitUntil([&] { return road.isTabOn(QStringLiteral("AI")); }, RoadDriver::patience));
        EXPECT_TRUE(road.waitUntilGone(QStringLiteral("Continue")));
        // The AI tab's first appearance asks for a rating in a prompt of the app's own; a person
        // says "Not now" and nothing opens outside the app.
        ASSERT_TRUE(road.waitFor(QStringLiteral("Not now")));
        road.screenshot(QStringLiteral("review-request"));
        ASSERT_TRUE(road.click(QStringLiteral("Not now")));
        ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Not now")));
        road.screenshot(QStringLiteral("ai-tab"));

        // The other tabs as they are before any conversation.
        ASSERT_TRUE(road.click(QStringLiteral("Chat")));
        ASSERT_TRUE(road.waitFor(QStringLiteral("Your history is empty.")));
        road.screenshot(QStringLiteral("chat-tab-empty"));
        ASSERT_TRUE(road.click(QStringLiteral("Settings")));
        ASSERT_TRUE(waitUntil([&] { return road.isTabOn(QStringLiteral("Settings")); }, RoadDriver::patience));
        road.screenshot(QStringLiteral("settings-tab"));
        ASSERT_TRUE(road.click(QStringLiteral("AI")));
        ASSERT_TRUE(waitUntil([&] { return road.isTabOn(QStringLiteral("AI")); }, RoadDriver::patience));

        ASSERT_NO_FATAL_FAILURE(road::askOnTheHomeBar(road));
        ASSERT_NO_FATAL_FAILURE(road::keepAndDeleteInTheHistory(road));
        ASSERT_NO_FATAL_FAILURE(road::startATask(road));
        ASSERT_NO_FATAL_FAILURE(road::makeAndEditATutor(road));
        ASSERT_NO_FATAL_FAILURE(road::changeTheSettings(road));

        // 7. Quit.
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // 7. Start again on the same folder, as a new process.
    QProcess relaunch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(relaunchHomeVariable), home);
    environment.insert(QStringLiteral("OXU_ROAD_BACKEND"), backend.baseUrl());
    relaunch.setProcessEnvironment(environment);
    relaunch.setProcessChannelMode(QProcess::ForwardedChannels);
    relaunch.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=%1").arg(QString::fromLatin1(relaunchTest))});
    ASSERT_TRUE(relaunch.waitForFinished(10 * 60 * 1000));
    EXPECT_EQ(relaunch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(relaunch.exitCode(), 0) << "the relaunch found something missing (its output is above)";
}

// Run by the road above in a second process; on its own it has no first run to look back on.
TEST(UserRoadRelaunch, NoOnboardingAndEverythingIsStillThere) {
    const QString home = qEnvironmentVariable(relaunchHomeVariable);
    const QString backend = qEnvironmentVariable("OXU_ROAD_BACKEND");
    if (home.isEmpty() || backend.isEmpty()) GTEST_SKIP() << "runs inside UserRoad.FromTheFirstLaunch…";
    qputenv("OXU_HOME", home.toLocal8Bit());
    RunningApp app(backend);
    ASSERT_NE(app.window(), nullptr);
    RoadDriver road(app.window(), 80);

    // Straight to the main screen: no questions, no onboarding.
    ASSERT_TRUE(waitUntil([&] { return road.isTabOn(QStringLiteral("AI")); }, RoadDriver::patience));
    EXPECT_EQ(app.window()->findChild<SystemQuestionPopup*>(), nullptr);
    EXPECT_TRUE(road.visibleShowing(QStringLiteral("Continue")).empty());
    road.screenshot(QStringLiteral("relaunch-ai-tab"));

    road::conversationsAreStillThere(road);
    road::tutorsAreStillThere(road);
    road::settingsAreStillThere(road);
}
