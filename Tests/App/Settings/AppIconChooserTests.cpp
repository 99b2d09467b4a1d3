/*
 * Drives the settings tab's app icon chooser through the real navigation stack. It checks the
 * chooser against AppIconService, which holds the current alternate icon name, and against
 * UserDefaultService, which stores the picked name. SetUp declares the icons and applies any
 * stored choice. openChooser reuses one settings tab, taps its logo button and waits for the push;
 * pick taps a preview cell; back taps the header's back button and waits until the chooser is
 * destroyed. The last test checks AppIconService on its own, with no chooser.
 */
#include "SettingsFixture.h"

#include "AppIcon/AppIconService.h"
#include "Services/AppIconChoice.h"
#include "Views/TabSetting/LogoCell.h"
#include "Views/TabSetting/LogoViewController.h"

namespace {
// In these tests nullopt means the primary icon is in use, as after picking the first item.
std::optional<QString> alternate() { return AppIconService::shared().alternateIconName(); }
}  // namespace

class AppIconChooser : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // Applies whatever is stored before any chooser opens, the same call the restart step
        // below uses.
        AppIconChoice::declareAndApplyStored(UserDefaultService::shared());
    }

    // The chooser pushed from the settings tab's "Change app icon" row.
    LogoViewController* openChooser() {
        // The QPointer turns null once its tab is destroyed, so a settings tab is shown only when
        // none is alive and later openings push from the same one.
        TabSettingViewController* settings = tab ? tab.data() : showSettings();
        tab = settings;
        click(settings->appView->logoButton);
        // Waits for the push to finish before reading the top controller. This uses EXPECT, since
        // gtest's ASSERT only works in void functions, so on failure it returns null or whatever
        // is on top.
        EXPECT_TRUE(waitUntil([&] { return !navigation->isTransitioning(); }, 3000));
        settle();
        auto* chooser = qobject_cast<LogoViewController*>(navigation->topViewController());
        EXPECT_NE(chooser, nullptr);
        return chooser;
    }
    void pick(LogoViewController* chooser, int item) {
        // Scrolls the item into view first; the assert below catches a cell that is still not
        // available.
        chooser->iconAppCollectionView->scrollToItem({0, item}, false, false);
        auto* cell = chooser->iconAppCollectionView->cellForItem({0, item});
        ASSERT_NE(cell, nullptr);
        click(cell);
    }
    void back(LogoViewController* chooser) {
        // The QPointer goes null when the chooser is deleted, which is how the wait knows the pop
        // finished; `chooser` must not be used after this returns.
        QPointer<LogoViewController> gone(chooser);
        click(chooser->headerView->backButton);
        ASSERT_TRUE(waitUntil([&] { return !gone; }, 3000));
    }

    QPointer<TabSettingViewController> tab;
};

TEST_F(AppIconChooser, TheStoredChoiceIsPreselectedAndAnythingUndeclaredCountsAsTheFirst) {
    struct Case {
        const char* stored;  // null: nothing stored
        int selected;
        const char* picked;
    };
    // Nothing stored, or an undeclared name, preselects item 0 and reports AppIcon_1. A path-like
    // name that ends in a declared name is not matched to it either.
    for (const Case c : {Case{nullptr, 0, "AppIcon_1"}, Case{"AppIcon_2", 1, "AppIcon_2"}, Case{"bogus", 0, "AppIcon_1"},
                         Case{"../AppIcon_2", 0, "AppIcon_1"}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(nothing)");
        UserDefaultService::shared().setIconAppPicked(c.stored ? c.stored : "");
        auto* chooser = openChooser();
        EXPECT_EQ(chooser->iconAppCollectionView->selectedItem(), (ui::IndexPath{0, c.selected}));
        EXPECT_EQ(chooser->iconPicked(), c.picked);
        // Once the chooser has appeared, its first-load flag is already cleared.
        EXPECT_FALSE(chooser->isFisrtLoad());
        auto* cell = qobject_cast<LogoCell*>(chooser->iconAppCollectionView->cellForItem({0, c.selected}));
        ASSERT_NE(cell, nullptr);
        // The preselected cell is drawn with a border of width 2.
        EXPECT_EQ(cell->borderWidth(), 2);
        if (c.selected == 1) screenshot(QStringLiteral("settings-icon-chooser"));
        // Each case pops the chooser, so the next one opens fresh and has to read the stored
        // choice again.
        back(chooser);
    }
}

TEST_F(AppIconChooser, SelectSwitchesTheIconAndStoresItAndAStartUpShowsItAgain) {
    struct Case {
        int item;
        const char* stored;
        std::optional<QString> alternate;
    };
    // Item 1 stores AppIcon_2 and makes it the alternate; item 0 stores AppIcon_1 and sets the
    // alternate to nullopt, the primary.
    for (const Case c : {Case{1, "AppIcon_2", QStringLiteral("AppIcon_2")}, Case{0, "AppIcon_1", std::nullopt}}) {
        SCOPED_TRACE(c.item);
        auto* chooser = openChooser();
        pick(chooser, c.item);
        EXPECT_EQ(chooser->iconPicked(), c.stored);
        click(chooser->selectButton);
        settle();
        EXPECT_EQ(UserDefaultService::shared().iconAppPicked(), c.stored);
        EXPECT_EQ(alternate(), c.alternate);
        // Select switches the icon without popping the chooser.
        EXPECT_EQ(navigation->topViewController(), chooser);  // the chooser stays open
        back(chooser);

        // A new run shows the stored icon again.
        AppIconService::shared().declareIcons(QString(), {});
        AppIconChoice::declareAndApplyStored(UserDefaultService::shared());
        settle();
        EXPECT_EQ(alternate(), c.alternate);
        // The window icon is set again after the restart.
        EXPECT_FALSE(window->windowIcon().isNull());
    }
}

// Tapping a preview without Select stores nothing. A switch the service refuses must leave both
// the stored name and the alternate as they were.
TEST_F(AppIconChooser, BackWithoutSelectAndARefusedSwitchBothKeepTheStoredChoice) {
    UserDefaultService::shared().setIconAppPicked("AppIcon_1");
    auto* chooser = openChooser();
    pick(chooser, 1);
    back(chooser);
    EXPECT_EQ(UserDefaultService::shared().iconAppPicked(), "AppIcon_1");
    EXPECT_EQ(alternate(), std::nullopt);

    chooser = openChooser();
    EXPECT_EQ(chooser->iconPicked(), "AppIcon_1");
    pick(chooser, 1);
    // The scripted error makes the service refuse the switch that Select asks for.
    AppIconService::shared().setScriptedFailure(Error{"AppIcon", 3, "Refused."});
    click(chooser->selectButton);
    settle();
    EXPECT_EQ(UserDefaultService::shared().iconAppPicked(), "AppIcon_1");
    EXPECT_EQ(alternate(), std::nullopt);
    back(chooser);
    // A fresh chooser still preselects the stored choice, not the refused pick.
    EXPECT_EQ(openChooser()->iconPicked(), "AppIcon_1");
}

TEST_F(AppIconChooser, ASecondAppearanceKeepsThePickAndSelectActsOnEveryTap) {
    UserDefaultService::shared().setIconAppPicked("AppIcon_1");
    auto* chooser = openChooser();
    pick(chooser, 1);
    // Something covers the chooser and goes (an ad, another screen): the pick stays.
    navigation->pushViewController(new TabSettingViewController(), false);
    settle();
    navigation->popViewController(false);
    settle();
    // The reappearance must not reset the pick to the stored AppIcon_1.
    EXPECT_EQ(chooser->iconPicked(), "AppIcon_2");
    EXPECT_EQ(chooser->iconAppCollectionView->selectedItem(), (ui::IndexPath{0, 1}));

    // Each round resets the alternate to the primary. A switch counted on the second tap therefore
    // shows that Select acted again rather than finding AppIcon_2 already set.
    int switches = 0;
    for (int i = 0; i < 2; ++i) {
        click(chooser->selectButton);
        settle();
        if (alternate() == QStringLiteral("AppIcon_2")) ++switches;
        AppIconService::shared().setAlternateIconName(std::nullopt);
        settle();
    }
    EXPECT_EQ(switches, 2);
}

// Three previews to a row of the window, down to a narrow one; a wide window gets previews no
// bigger than the widest design scale gives, in a grid centred over Select.
TEST_F(AppIconChooser, PreviewsFollowANarrowWindowAndAWideOneKeepsThemInACentredGrid) {
    struct Case {
        int width;
        double side;
    };
    // The side is (width − 63) / 3: 320 gives 257/3 ≈ 85.7 and 393 gives 110. At 1280 the width is
    // capped at 393 × 1.1 = 432.3, giving about 123.1.
    for (const Case c : {Case{320, (320 - 63) / 3.0}, Case{393, (393 - 63) / 3.0}, Case{1280, (393 * 1.1 - 63) / 3}}) {
        SCOPED_TRACE(c.width);
        window->resize(c.width, 800);
        settle();
        auto* chooser = openChooser();
        ASSERT_NE(chooser, nullptr);
        QWidget* cell = chooser->iconAppCollectionView->cellForItem({0, 0});
        ASSERT_NE(cell, nullptr);
        EXPECT_NEAR(cell->width(), c.side, 1);
        const QRect grid(chooser->iconAppCollectionView->mapTo(window, QPoint(0, 0)), chooser->iconAppCollectionView->size());
        // The grid may be no wider than three sides plus two gaps of 15, plus 1 for rounding. Its
        // left edge keeps at least 15 from the window, and its centre stays within 1 of the
        // window's centre.
        EXPECT_LE(grid.width(), 3 * c.side + 2 * 15 + 1);
        EXPECT_GE(grid.left(), 16 - 1);
        EXPECT_NEAR(grid.center().x(), c.width / 2.0, 1);
        back(chooser);
    }
}

// Declares one primary and one alternate. Each case resets to AppIcon_2 and then asks for the
// case's name; the completion's optional error goes into a nested optional, so that "not called
// yet" differs from "called without error".
TEST(AppIconService, OnlyDeclaredNamesSwitchAndARefusalLeavesTheIconAlone) {
    auto& service = AppIconService::shared();
    service.declareIcons(QStringLiteral(":/Images/AppIcon_1.svg"), {{QStringLiteral("AppIcon_2"), QStringLiteral(":/Images/AppIcon_2.svg")}});
    struct Case {
        std::optional<QString> name;
        bool works;
    };
    // The undeclared AppIcon_3 and an empty name both fail and leave AppIcon_2. nullopt returns to
    // the primary and succeeds.
    for (const Case& c : {Case{QStringLiteral("AppIcon_2"), true}, Case{QStringLiteral("AppIcon_3"), false},
                          Case{QStringLiteral(""), false}, Case{std::nullopt, true}}) {
        SCOPED_TRACE(c.name.value_or(QStringLiteral("(primary)")).toStdString());
        service.setAlternateIconName(QStringLiteral("AppIcon_2"));
        const auto before = service.alternateIconName();
        std::optional<std::optional<Error>> outcome;
        service.setAlternateIconName(c.name, [&](const std::optional<Error>& error) { outcome = error; });
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 2000));
        EXPECT_EQ(!outcome->has_value(), c.works);
        // On failure the name read back must equal the one read before the request.
        EXPECT_EQ(service.alternateIconName(), c.works ? c.name : before);
    }
}
