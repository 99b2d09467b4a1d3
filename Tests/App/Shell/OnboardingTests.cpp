/*
 * Tests the onboarding data and screen: JSON text parsed into page sets, the shipped file loaded
 * through a callback, Continue taps walking the pages, and the tab bar that follows.
 * OnboardingHarness places an OnboardingV1ViewController on a navigation stack in the fixture's
 * window and either feeds it pages or empties it. The tests then tap Continue and check
 * currentPage, the collection's targetItem and the labels. The fourth tap must clear the
 * first-launch flag and leave a TabbarViewController on top of the stack.
 */
#include "ShellFixture.h"

#include "Services/JsonService.h"
#include "Services/UserDefaultService.h"
#include "TestEnvironment.h"
#include "Views/Onboarding/Ver1/OnboardingV1ViewController.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "Widgets/IconRegistry.h"

#include <QFile>
#include <QTest>

namespace {
// Lists each page's thumb in order, so a parse result can be compared with a plain list; a nullopt
// set gives an empty list.
std::vector<std::string> thumbs(const std::optional<std::vector<OnboardingItem>>& pages) {
    std::vector<std::string> out;
    if (pages)
        for (const auto& page : *pages) out.push_back(page.thumb);
    return out;
}

// An onboarding screen over given page data, pushed on the root of a stack in the window.
struct OnboardingHarness {
    nav::NavigationController* navigation;
    // Built as a member initialiser, before the constructor body runs, so the screen exists when
    // it is pushed.
    OnboardingV1ViewController* screen = new OnboardingV1ViewController();
    OnboardingHarness(ui::Window* window, std::optional<std::vector<OnboardingItem>> pages) {
        // A bare placeholder controller is the stack's root, so the screen is pushed above it
        // rather than being the root itself.
        navigation = new nav::NavigationController(new nav::ViewController());
        nav::setRootViewController(window, navigation);
        navigation->pushViewController(screen, false);
        // Without data the screen's own items are cleared and the collection reloaded, so it shows
        // zero items rather than anything it loaded on its own.
        if (pages) screen->applyOnboardingData(pages);
        else {
            screen->obData.clear();
            screen->obCollectionView->reloadData();
        }
    }
    void tapContinue() {
        QTest::mouseClick(screen->continueButton, Qt::LeftButton);
        // Only pending events are processed, not animations, so a following tap can land while the
        // page is still moving.
        QCoreApplication::processEvents();
    }
};

// Builds count pages titled "page" whose thumbs are numbered from 1: pages(2) gives onboarding_1
// and onboarding_2, and pages(0) gives an empty set.
std::vector<OnboardingItem> pages(int count) {
    std::vector<OnboardingItem> out;
    for (int i = 1; i <= count; ++i) out.push_back({"page", "onboarding_" + std::to_string(i)});
    return out;
}
}  // namespace

// The cases fix the rule: the version must equal "onboarding_v1" exactly, the first matching set
// wins, a malformed page in any set fails the whole text, the top level must be an array, and an
// empty matching set is still a valid result.
TEST(OnboardingResource, TheFirstSetNamedExactlyOnboardingV1IsUsedAndAnyBadEntryFailsTheFile) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<std::vector<std::string>> thumbs;
    };
    const Case cases[] = {
        {"first of two matching sets",
         R"([{"version":"onboarding_v1","data":[{"title":"a","thumb":"x"}]},{"version":"onboarding_v1","data":[{"title":"b","thumb":"y"}]}])",
         std::vector<std::string>{"x"}},
        {"letter case differs", R"([{"version":"Onboarding_v1","data":[{"title":"a","thumb":"x"}]}])", std::nullopt},
        {"trailing blank", R"([{"version":"onboarding_v1 ","data":[{"title":"a","thumb":"x"}]}])", std::nullopt},
        {"a page of another set lacks its title",
         R"([{"version":"other","data":[{"thumb":"q"}]},{"version":"onboarding_v1","data":[{"title":"a","thumb":"x"}]}])",
         std::nullopt},
        {"extra keys are ignored", R"([{"version":"onboarding_v1","extra":1,"data":[{"title":"a","thumb":"x","more":true}]}])",
         std::vector<std::string>{"x"}},
        {"an object at the top", R"({"version":"onboarding_v1","data":[]})", std::nullopt},
        {"a number where text belongs", R"([{"version":"onboarding_v1","data":[{"title":1,"thumb":"x"}]}])", std::nullopt},
        {"an empty set", R"([{"version":"onboarding_v1","data":[]}])", std::vector<std::string>{}},
        {"no such set", R"([])", std::nullopt},
        {"not JSON", "onboarding", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded = JsonService::onboardingPages(c.text);
        // Whether parsing succeeded must match first; thumbs are compared only when a set came
        // back.
        ASSERT_EQ(loaded.has_value(), c.thumbs.has_value());
        if (loaded) {
            EXPECT_EQ(thumbs(loaded), *c.thumbs);
        }
    }
}

TEST(OnboardingResource, TheShippedFileHasFourPagesWhosePicturesExist) {
    int calls = 0;
    std::optional<std::vector<OnboardingItem>> loaded;
    // Called with the default path, so the file shipped with the app is read; the callback must
    // run exactly once.
    JsonService().loadOnboarding([&](auto pages) {
        ++calls;
        loaded = std::move(pages);
    });
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 4u);
    // Each thumb must name an image the icon registry holds, or the page would show no picture.
    for (const auto& page : *loaded) EXPECT_TRUE(ui::IconRegistry::shared().hasImage(QString::fromStdString(page.thumb))) << page.thumb;

    // A missing file hands over nothing and calls nothing.
    JsonService().loadOnboarding([&](auto) { ++calls; }, QStringLiteral("/nonexistent/data_onboarding.json"));
    // The count stays at 1 because the callback for the missing path never ran.
    EXPECT_EQ(calls, 1);
}

class Onboarding : public ShellFixture {};

TEST_F(Onboarding, FourContinuesWalkThePagesAndTheLastOpensTheMainScreenForGood) {
    struct Texts {
        const char* title;
        const char* subtitle;
    };
    const Texts expected[] = {
        {"Introducing OXU", "Personal AI in Your Pocket"},
        {"Boost Productivity", "Custom your Daily Tasks"},
        {"Unleash Creativity", "Turn text Into Image"},
        {"Upload & Ask Vision", "Ask anything in Image"},
    };
    // Starts empty and then takes the shipped pages through the loader's callback, as the screen
    // does for itself.
    OnboardingHarness h(window, std::nullopt);
    // The screen loads the shipped pages itself.
    JsonService().loadOnboarding([&](auto loaded) { h.screen->applyOnboardingData(loaded); });
    settle();
    ASSERT_EQ(h.screen->obCollectionView->itemCount(), 4);
    // currentPage counts from 1 while targetItem counts from 0: page 3 shows item 2.
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(h.screen->currentPage, page);
        EXPECT_EQ(h.screen->titleLabel->text(), QString::fromUtf8(expected[page - 1].title));
        EXPECT_EQ(h.screen->subtitleLabel->text(), QString::fromUtf8(expected[page - 1].subtitle));
        EXPECT_EQ(h.screen->obCollectionView->targetItem(), page - 1);
        screenshot(QStringLiteral("onboarding-%1").arg(page));
        // Only the first three pages are tapped inside the loop; the fourth tap comes after, so
        // the flag can be checked before and after it.
        if (page < 4) h.tapContinue();
    }
    EXPECT_TRUE(UserDefaultService::shared().isFirstLaunch());
    h.tapContinue();
    EXPECT_FALSE(UserDefaultService::shared().isFirstLaunch());
    const auto stack = h.navigation->viewControllers();
    ASSERT_EQ(stack.size(), 1);
    EXPECT_NE(qobject_cast<TabbarViewController*>(stack.first()), nullptr);
}

TEST_F(Onboarding, QuickTapsEachCountEvenWhileThePageStillMoves) {
    OnboardingHarness h(window, pages(4));
    settle();
    // Three taps without settling in between must each advance a page: page 1 becomes page 4 and
    // item 3.
    for (int i = 0; i < 3; ++i) h.tapContinue();
    EXPECT_EQ(h.screen->currentPage, 4);
    EXPECT_EQ(h.screen->obCollectionView->targetItem(), 3);
    h.tapContinue();
    EXPECT_NE(qobject_cast<TabbarViewController*>(h.navigation->topViewController()), nullptr);
}

// items is the expected item count, and lastItemShown the target after three taps, clamped to the
// last item there is: two pages stop at item 1, no pages at 0, while currentPage still reaches 4.
TEST_F(Onboarding, ShortOrMissingPageDataNeverCrashesAndTheLastContinueStillLeads) {
    struct Case {
        const char* name;
        std::optional<std::vector<OnboardingItem>> data;
        int items;
        int lastItemShown;
    };
    const Case cases[] = {
        {"no data", std::nullopt, 0, 0},
        {"empty set", pages(0), 0, 0},
        {"two pages", pages(2), 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on every case because the previous case's last Continue cleared it.
        UserDefaultService::shared().setIsFirstLaunch(true);
        OnboardingHarness h(window, c.data);
        settle();
        EXPECT_EQ(h.screen->obCollectionView->itemCount(), c.items);
        for (int i = 0; i < 3; ++i) h.tapContinue();
        EXPECT_EQ(h.screen->currentPage, 4);
        EXPECT_EQ(h.screen->obCollectionView->targetItem(), c.lastItemShown);
        h.tapContinue();
        EXPECT_FALSE(UserDefaultService::shared().isFirstLaunch());
        EXPECT_NE(qobject_cast<TabbarViewController*>(h.navigation->topViewController()), nullptr);
    }
}

TEST_F(Onboarding, TheTabBarShowsItsThreeTabs) {
    auto* tabbar = new TabbarViewController();
    nav::setRootViewController(window, tabbar);
    settle();
    const auto& items = tabbar->tabBar()->items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].title, QStringLiteral("AI"));
    EXPECT_EQ(items[1].title, QStringLiteral("Chat"));
    EXPECT_EQ(items[2].title, QStringLiteral("Settings"));
    EXPECT_EQ(items[1].selectedImage.name, QStringLiteral("text.bubble.fill"));
    EXPECT_TRUE(tabbar->backgroundPopupView->isHidden());
    EXPECT_EQ(tabbar->selectedViewController(), tabbar->homeTab());
    EXPECT_TRUE(tabbar->homeTab()->isVisible());
    screenshot(QStringLiteral("tabbar"));
    // Clicks the centre of the third item's rectangle, which must select the settings tab and hide
    // the home tab.
    QTest::mouseClick(tabbar->tabBar(), Qt::LeftButton, Qt::NoModifier, tabbar->tabBar()->itemRect(2).center());
    EXPECT_EQ(tabbar->selectedViewController(), tabbar->settingTab());
    EXPECT_TRUE(tabbar->settingTab()->isVisible());
    EXPECT_FALSE(tabbar->homeTab()->isVisible());
    screenshot(QStringLiteral("tabbar-settings"));
}
