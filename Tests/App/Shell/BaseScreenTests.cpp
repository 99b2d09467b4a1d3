/*
 * Tests the shared screen base class through the shell fixture, which provides the window, the log
 * capture and the event helpers. `PlainScreen` counts its setup and localisation hooks. `stackOf`
 * makes a navigation stack of such screens the window's root, and most tests take the top screen
 * from it. The tests cover load and appearance order, trimming the stack to the main screen, which
 * addresses may be opened, symbol images, copying, the header's mute toggle, saving pictures
 * (including on a full disk) and interstitial timing under virtual time.
 */
#include "ShellFixture.h"

#include "Ads/MobileAds.h"
#include "Bases/BaseViewController.h"
#include "Consent/ConsentInformation.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Dispatch/Clock.h"
#include "System/URLOpener.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "FullDisk.h"
#include "VirtualTime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {
class PlainScreen : public BaseViewController {
    Q_OBJECT
public:
    // `setupViews` adds to the tens and `setupRx` to the ones, so 11 means each ran once and 22
    // would mean twice.
    int setups = 0;
    int localizations = 0;

protected:
    void setupViews() override { setups += 10; }
    void setupRx() override { setups += 1; }
    void localize() override { ++localizations; }
};

ui::NavigationController* stackOf(QWidget* window, int screens) {
    // The first screen becomes the root and the rest are pushed without animation; with `screens`
    // at 1 only the root exists.
    auto* navigation = new ui::NavigationController(new PlainScreen());
    ui::setRootViewController(window, navigation);
    for (int i = 1; i < screens; ++i) navigation->pushViewController(new PlainScreen(), false);
    return navigation;
}
}  // namespace

class BaseScreen : public ShellFixture {};

TEST_F(BaseScreen, LoadsOnceInOrderLocalizesOnEveryAppearanceAndNamesItselfWhenReleased) {
    auto* navigation = stackOf(window, 1);
    auto* first = qobject_cast<PlainScreen*>(navigation->topViewController());
    EXPECT_EQ(first->setups, 11);  // setupViews, then setupRx, once
    EXPECT_EQ(first->backgroundColor(), AppColor::screenBackground);
    EXPECT_TRUE(navigation->isInteractivePopGestureEnabled());
    navigation->pushViewController(new PlainScreen(), false);
    // Pushing and popping makes the first screen appear again, which must localize it a second
    // time without running setup again.
    navigation->popViewController(false);
    EXPECT_EQ(first->setups, 11);
    EXPECT_EQ(first->localizations, 2);
    navigation->setViewControllers({new PlainScreen()}, false);
    // Flushes deferred deletion, so the replaced screens are destroyed and their release line is
    // in the logs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& line) {
        // `rfind` at position 0 tests that the line starts with the prefix.
        return line.rfind("========= Deinit PlainScreen(", 0) == 0;
    }));
}

TEST_F(BaseScreen, GoToMainTrimsTheStackToItsTopAndOnlyTrueEndsTheFirstLaunch) {
    struct Case {
        bool value;
        int screens;
        bool tabbarOnTop;
    };
    for (auto c : {Case{false, 1, false}, Case{false, 3, false}, Case{true, 2, true}}) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.screens);
        UserDefaultService::shared().setIsFirstLaunch(true);
        auto* navigation = stackOf(window, c.screens);
        auto* top = qobject_cast<BaseViewController*>(navigation->topViewController());
        // False leaves the top screen as the only one on the stack; true replaces the stack with
        // the tab bar.
        top->goToMain(c.value);
        ASSERT_EQ(navigation->viewControllers().size(), 1u);
        EXPECT_EQ(qobject_cast<TabbarViewController*>(navigation->topViewController()) != nullptr, c.tabbarOnTop);
        if (!c.tabbarOnTop) {
            EXPECT_EQ(navigation->topViewController(), top);
        }
        // Only true clears the first-launch flag, which every case sets beforehand.
        EXPECT_EQ(UserDefaultService::shared().isFirstLaunch(), !c.value);
    }
}

TEST_F(BaseScreen, OpensOnlyValidAddressesOfAllowedKinds) {
    std::vector<QUrl> opened;
    URLOpener::shared().setHandler([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    auto* screen = qobject_cast<BaseViewController*>(stackOf(window, 1)->topViewController());
    // Only the https and mailto addresses pass; the plain text, the empty string, the file and
    // javascript schemes, the address without a host and the host containing a space are all
    // refused.
    for (const char* text : {"https://example.org/terms", "mailto:someone@example.org", "not a url", "", "file:///etc/passwd",
                             "javascript:alert(1)", "http://", "http://exa mple.org"})
        screen->openURLString(QString::fromUtf8(text));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://example.org/terms"));
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("mailto"));
    // Clears the handler so later tests use the real opener.
    URLOpener::shared().setHandler(nullptr);
}

TEST_F(BaseScreen, SymbolImagesCopyAndTheHeaderMuteToggle) {
    EXPECT_FALSE(BaseViewController::templateSymbolImage(QStringLiteral("doc.on.doc")).isNull());
    EXPECT_TRUE(BaseViewController::templateSymbolImage(QStringLiteral("no.such.symbol")).isNull());

    auto* screen = qobject_cast<BaseViewController*>(stackOf(window, 1)->topViewController());
    screen->copyText(QStringLiteral("hello"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
    EXPECT_NE(screen->findChild<QWidget*>(), nullptr);

    // No stored voice: the toggle starts from "alloy", not muted, and stores it muted.
    ui::addSubview(screen, screen->baseHeader);
    screen->baseHeader->configure(HeaderType::tabHome);
    screen->bindHeaderSpeaker();
    QTest::mouseClick(screen->baseHeader->speakerButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    const VoiceConfigModel stored = UserDefaultService::shared().voiceConfig();
    EXPECT_EQ(stored.voiceID, "alloy");
    EXPECT_TRUE(stored.isMute);
    EXPECT_TRUE(ModelManagerImpl::shared().voiceConfigPublisher.value().isMute);
    // Restores the default voice setting so later tests do not start muted.
    ModelManagerImpl::shared().setVoiceConfig(UserDefaultService::defaultVoiceConfig());
}

TEST_F(BaseScreen, SavingAPictureWritesItToPicturesAndToastsOnlyWhenThereIsOne) {
    auto* screen = qobject_cast<BaseViewController*>(stackOf(window, 1)->topViewController());
    auto* empty = new ui::ImageView(screen);
    // With no image in the view, nothing is written and no toast label appears.
    screen->saveImageToPhotos(std::nullopt, empty);
    processEventsFor(300);
    EXPECT_EQ(screen->findChildren<ui::Label*>().size(), 0);
    EXPECT_TRUE(QDir(picturesFolder()).entryList(QDir::Files).isEmpty());

    auto* filled = new ui::ImageView(screen);
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    filled->setImage(picture);
    screen->saveImageToPhotos(std::nullopt, filled);
    // The file is written asynchronously, so the test waits up to 5 seconds for it to appear.
    ASSERT_TRUE(waitUntil([] { return !QDir(picturesFolder()).entryList(QDir::Files).isEmpty(); }, 5000));
    ASSERT_TRUE(waitUntil([&] {
        for (auto* label : screen->findChildren<ui::Label*>())
            if (label->text() == QStringLiteral("Your image has been saved to your photos.")) return true;
        return false;
    }, 2000));
}

// A disk that fills while the picture is written: the person is told, and no cut file is left
// in the Pictures folder to look like a saved picture.
TEST_F(BaseScreen, SavingAPictureOnAFullDiskSaysSoAndLeavesNoFile) {
    auto* screen = qobject_cast<BaseViewController*>(stackOf(window, 1)->topViewController());
    auto* filled = new ui::ImageView(screen);
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    filled->setImage(picture);
    const QDir pictures(picturesFolder());
    auto toastSays = [&](const QString& text) {
        for (auto* label : screen->findChildren<ui::Label*>())
            if (label->text() == text) return true;
        return false;
    };
    {
        // The full disk ends with this scope, so the folder is checked after normal space is back.
        FullDisk disk(32);  // less than the picture takes
        screen->saveImageToPhotos(std::nullopt, filled);
        ASSERT_TRUE(waitUntil([&] { return toastSays(QStringLiteral("Save error")); }, 5000));
    }
    EXPECT_FALSE(toastSays(QStringLiteral("Your image has been saved to your photos.")));
    // Hidden files are listed too, so a partly written hidden file would also fail the check.
    const QStringList left = pictures.entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

TEST_F(BaseScreen, TheHomeTabOffersNoInterstitialOnItsFirstAppearanceAndOneAboutASecondAfterEachReturn) {
    VirtualTime time;
    MobileAds::shared().reset();
    // A load takes one virtual second, which the timings below rely on.
    MobileAds::shared().setLoadDelay(1);
    ConsentInformation::shared().reset();
    ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::granted);
    UserDefaultService::shared().setAdsConfig(AdsModel{});
    auto* tabbar = new TabbarViewController();
    ui::setRootViewController(window, tabbar);  // the home tab appears for the first time
    settle();
    time.advance(2);
    EXPECT_EQ(MobileAds::shared().loadRequests().size(), 0u) << "none the moment the app opens";
    const std::int64_t started = UserDefaultService::shared().adsConfig().interstitialLastTime;
    // Two seconds after the first appearance, the interval clock reads two seconds ago.
    EXPECT_EQ(started, Clock::nowSeconds() - 2) << "the first appearance starts the interval clock";

    // Moves one second past the remotely configured interval, so the next return is eligible.
    time.advance(RemoteConfigManagerImpl::shared().adsConfig().interstital.time + 1);
    auto* home = tabbar->homeTab();
    home->beginAppearance(false);  // back on the home tab
    home->endAppearance(false);
    settle();
    time.advance(0.99);
    // At 0.99 seconds nothing is requested, and by 1.01 seconds one request has been made, so the
    // request comes about a second after the return.
    EXPECT_EQ(MobileAds::shared().loadRequests().size(), 0u);
    time.advance(0.02);
    EXPECT_EQ(MobileAds::shared().loadRequests().size(), 1u);
    // Gives the one-second load time to finish so the ad is shown.
    time.advance(1.5);
    EXPECT_TRUE(logged("Interstitial result show ad: true"));
    // Resets the shared ad and consent state so later tests start clean.
    MobileAds::shared().reset();
    ConsentInformation::shared().reset();
}

#include "BaseScreenTests.moc"
