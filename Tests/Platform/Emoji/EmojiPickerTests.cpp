/*
 * Drives the emoji picker in a real window: it opens the picker with a configuration, clicks and
 * long-presses grid cells, types into search, presses keys, and watches what the delegate is told.
 * Each test opens a picker on the fixture's root view controller through open. That sets the Owner
 * as delegate and returns a QPointer, so a test knows the picker was destroyed once the pointer
 * turns null. cellOf finds a cell by its untoned text and scrolls it into view before the click
 * helpers send mouse events to the grid's viewport. Screenshots are taken only when asked for, and
 * only after the shared glyph cache has finished rendering.
 */
#include "EventLoop.h"
#include "FocusWalk.h"
#include "KeyboardInput.h"
#include "Screenshots.h"

#include "Emoji/EmojiCategoryBar.h"
#include "Emoji/EmojiChoicePopup.h"
#include "Emoji/EmojiGlyphCache.h"
#include "Emoji/EmojiGridView.h"
#include "Emoji/EmojiPickerViewController.h"
#include "Emoji/EmojiRoundButton.h"
#include "Emoji/EmojiSearchField.h"
#include "Widgets/Button.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/Screen.h"

#include <QPointer>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

namespace {

// The picker's owner: records what it is told.
struct Owner : QObject, EmojiPickerDelegate {
    // Holds one entry per selection callback, in order. An entry may be empty, since the callback
    // takes an optional.
    std::vector<std::optional<EmojiPick>> picks;
    std::vector<EmojiSkinTone> tones;
    // Returned to the picker after each pick. Tests set it to false to keep the picker open across
    // several picks.
    bool closeAfterPick = true;
    void emojiPickerDidSelect(EmojiPickerViewController&, const std::optional<EmojiPick>& emoji) override { picks.push_back(emoji); }
    bool emojiPickerShouldDismissAfterSelection(EmojiPickerViewController&) override { return closeAfterPick; }
    // Holds one entry per tone change. Tests use it to check both that a change was reported and
    // that none was.
    void emojiPickerDidChangeSkinTone(EmojiPickerViewController&, EmojiSkinTone tone) override { tones.push_back(tone); }
};

class EmojiPicker : public ::testing::Test {
protected:
    // The window must be shown so that focus, key and pixel checks behave as they would on screen.
    void SetUp() override {
        root->setBackgroundColor(QColor(250, 245, 234));
        window.setRootView(root);
        window.show();
    }

    QPointer<EmojiPickerViewController> open(EmojiPickerConfiguration configuration = {},
                                             std::shared_ptr<const EmojiCatalogue> catalogue = nullptr) {
        QPointer<EmojiPickerViewController> picker =
            new EmojiPickerViewController(std::move(configuration), {}, {}, std::move(catalogue));
        picker->setDelegate(&owner);
        root->present(picker, false);
        // Turning the event loop once lets queued work from presenting run before the test reads
        // the grid or clicks in it.
        QCoreApplication::processEvents();
        return picker;
    }

    // The grid cell of an emoji (by its untoned text), scrolled into view.
    static QPoint cellOf(EmojiPickerViewController* picker, const QString& text) {
        EmojiGridView* grid = picker->grid;
        // Walks the sections in order and stops at the first cell whose untoned text matches.
        for (int s = 0; s < int(grid->sections().size()); ++s) {
            const auto& emoji = grid->sections()[std::size_t(s)].emoji;
            for (int i = 0; i < int(emoji.size()); ++i) {
                if (emoji[std::size_t(i)]->text != text) continue;
                // scrollToSection brings the right section into view first. The check after it
                // handles cells further down a long section.
                grid->scrollToSection(s);
                QRect rect = grid->cellRect({s, i});
                if (!grid->viewport()->rect().contains(rect)) {
                    // Moves the content by the cell's top minus 60, so a cell outside the viewport
                    // ends up with 60 pixels of grid above it. The rect is read again because the
                    // cell has moved.
                    grid->setContentOffset(grid->contentOffset() + rect.top() - 60);
                    rect = grid->cellRect({s, i});
                }
                return rect.center();
            }
        }
        // Records a failure without stopping the test. The default point returned then sends the
        // click to the viewport's top-left corner.
        ADD_FAILURE() << "no cell for " << text.toStdString();
        return {};
    }

    static void click(QWidget* widget, QPoint at) {
        // processEvents lets the click's handlers, such as a pick or a popup opening, run before
        // the test asserts.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    static void longPress(QWidget* widget, QPoint at) {
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
        // Keeps the button down for 650 ms while events and timers run, so a press that must be
        // held takes effect before the release.
        processEventsFor(650);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    void screenshot(const QString& name) {
        if (!screenshotsWanted()) return;
        // Waits for the glyph cache both before and after painting, because the repaint can ask
        // the cache for glyphs it has not rendered yet.
        waitUntil([] { return EmojiGlyphCache::shared().isIdle(); });
        window.repaint();
        QCoreApplication::processEvents();
        waitUntil([] { return EmojiGlyphCache::shared().isIdle(); });
        saveScreenshot(window.grab().toImage(), name);
    }

    ui::Window window;
    // Created here and handed to the window as its root view in SetUp.
    ui::ViewController* root = new ui::ViewController;
    Owner owner;
};

}  // namespace

TEST_F(EmojiPicker, OpensOnTheCategoriesInTheirOrderAndTheBarJumpsBetweenThem) {
    EmojiPickerConfiguration configuration;
    // The configured order, with flags first, becomes the order of both the sections and the bar,
    // not the catalogue's own order.
    configuration.categories = {EmojiCategory::flags, EmojiCategory::smileysAndEmotion, EmojiCategory::animalsAndNature};
    auto picker = open(configuration);
    std::vector<QString> titles;
    for (const auto& section : picker->grid->sections()) titles.push_back(section.title);
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Flags"), QStringLiteral("Smileys & Emotion"), QStringLiteral("Animals & Nature")}));
    EXPECT_EQ(picker->categoryBar->count(), 3);
    EXPECT_EQ(picker->categoryBar->selectedIndex(), 0);
    EXPECT_EQ(picker->searchField->lineEdit()->placeholderText(), QStringLiteral("Search"));

    // A click on the third bar item scrolls the grid to that section and selects the item.
    click(picker->categoryBar, picker->categoryBar->itemRect(2).center());
    EXPECT_EQ(picker->grid->currentSection(), 2);
    EXPECT_EQ(picker->categoryBar->selectedIndex(), 2);
    // Scrolling back by hand moves the bar's choice with it.
    picker->grid->setContentOffset(0);
    // Offset 0 shows the first section, so the bar's selection follows back to index 0.
    EXPECT_EQ(picker->categoryBar->selectedIndex(), 0);
}

TEST_F(EmojiPicker, SearchFindsEmojiByAnyWordOfTheirNameAndSaysWhenNothingMatches) {
    const auto catalogue = EmojiCatalogue::shared();
    struct Case {
        const char* query;
        const char* emoji;
        bool found;
    };
    // Every query word must match the start of a word in the name, in any order and any case. So
    // "grin" matches and "rinning" does not, "smiling cat" misses the cat face because "smiling"
    // matches none of its words, and an empty query finds nothing. "pinata" written in plain
    // letters still finds 🪅, and "#" finds the keycap.
    const Case cases[] = {
        {"grinning", "😀", true},      {"GRINNING FACE", "😀", true}, {"face grin", "😀", true},
        {"rinning", "😀", false},      {"japan", "🇯🇵", true},         {"pinata", "🪅", true},
        {"#", "#️⃣", true},             {"keycap", "#️⃣", true},        {"thumbs", "👍", true},
        {"smiling cat", "🐱", false},  {"", "😀", false},
    };
    // Each group keeps its emoji in a vector of its own: the catalogue order is the position
    // across the groups, not the address.
    std::map<const Emoji*, std::size_t> position;
    for (const EmojiGroup& group : catalogue->groups())
        for (const Emoji& emoji : group.emoji) position.emplace(&emoji, position.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto found = catalogue->searchIndex().search(QString::fromUtf8(c.query));
        const bool has = std::any_of(found.begin(), found.end(), [&](const Emoji* e) { return e->text == QString::fromUtf8(c.emoji); });
        EXPECT_EQ(has, c.found);
        // Results must come back in catalogue order, each one placed before the next. at() throws
        // if a result is not one of the catalogue's emoji.
        for (std::size_t i = 1; i < found.size(); ++i) ASSERT_LT(position.at(found[i - 1]), position.at(found[i]));
    }

    auto picker = open();
    // Setting the text runs the search at once, with no key press or event loop turn, so the grid
    // can be read right after.
    picker->searchField->setText(QStringLiteral("heart"));
    ASSERT_EQ(picker->grid->sections().size(), 1u);
    EXPECT_EQ(picker->grid->sections()[0].title, QStringLiteral("Search results"));
    EXPECT_GT(picker->grid->sections()[0].emoji.size(), 10u);
    // While a search is shown no category is selected, so the bar reports -1.
    EXPECT_EQ(picker->categoryBar->selectedIndex(), -1);
    screenshot(QStringLiteral("emoji-picker-search"));

    picker->searchField->setText(QStringLiteral("zzqx"));
    // With no match there are no sections at all, and the grid shows its empty text instead.
    EXPECT_TRUE(picker->grid->sections().empty());
    EXPECT_EQ(picker->grid->emptyText(), QStringLiteral("No emoji found"));
    screenshot(QStringLiteral("emoji-picker-search-nothing"));

    picker->searchField->setText({});
    // Clearing the query brings back all nine categories and selects the first one again.
    EXPECT_EQ(picker->grid->sections().size(), 9u);
    EXPECT_EQ(picker->categoryBar->selectedIndex(), 0);
}

TEST_F(EmojiPicker, AClickPicksTheEmojiInTheChosenToneWholeAndCloses) {
    struct Case {
        EmojiSkinTone tone;
        bool offerTones;
        const char* clicked;
        const char* picked;
    };
    const Case cases[] = {
        {EmojiSkinTone::mediumLight, true, "👋", "👋🏼"},
        {EmojiSkinTone::dark, true, "🧑‍🤝‍🧑", "🧑🏿‍🤝‍🧑🏿"},
        {EmojiSkinTone::dark, true, "😀", "😀"},
        {EmojiSkinTone::dark, false, "👋", "👋"},
        {EmojiSkinTone::none, true, "🇯🇵", "🇯🇵"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        // Cleared each time because one fixture owner serves every case in the loop.
        owner.picks.clear();
        EmojiPickerConfiguration configuration;
        configuration.selectedSkinTone = c.tone;
        configuration.offerSkinTones = c.offerTones;
        auto picker = open(configuration);
        click(picker->grid->viewport(), cellOf(picker, QString::fromUtf8(c.clicked)));
        ASSERT_EQ(owner.picks.size(), 1u);
        ASSERT_TRUE(owner.picks[0].has_value());
        EXPECT_EQ(owner.picks[0]->text, QString::fromUtf8(c.picked));
        // With closeAfterPick true the picker dismisses itself after the pick, and the QPointer
        // turning null shows it was destroyed.
        ASSERT_TRUE(waitUntil([&] { return !picker; }));
    }
    // An owner that keeps the picker open gets every pick.
    owner.picks.clear();
    owner.closeAfterPick = false;
    auto picker = open();
    click(picker->grid->viewport(), cellOf(picker, QStringLiteral("😀")));
    click(picker->grid->viewport(), cellOf(picker, QStringLiteral("🙂")));
    // Waiting 400 ms lets any dismissal that a pick might start run its course before the test
    // checks that the picker still exists.
    processEventsFor(400);
    EXPECT_TRUE(picker);
    EXPECT_EQ(owner.picks.size(), 2u);
}

TEST_F(EmojiPicker, TheToneIsHandedInAndEveryChangeIsHandedBack) {
    EmojiPickerConfiguration configuration;
    // Only defaultSkinTone is set here, and the picker starts in it.
    configuration.defaultSkinTone = EmojiSkinTone::dark;
    auto picker = open(configuration);
    EXPECT_EQ(picker->skinTone(), EmojiSkinTone::dark);
    // The tone button shows a raised hand in the current tone.
    EXPECT_EQ(picker->toneButton->glyph(), QStringLiteral("✋🏿"));

    click(picker->toneButton, picker->toneButton->rect().center());
    EmojiChoicePopup* popup = picker->choicePopup;
    ASSERT_TRUE(popup->isVisible());
    // Six choices: the untoned hand first, then the five tones, with medium-light at index 2.
    ASSERT_EQ(popup->choices().size(), 6u);
    EXPECT_EQ(popup->choices()[0].text, QStringLiteral("✋"));
    EXPECT_EQ(popup->choices()[2].name, QStringLiteral("Medium-light skin tone"));
    screenshot(QStringLiteral("emoji-picker-tones"));
    // Choosing a tone closes the bubble, reports the tone once and redraws the grid in that tone,
    // all without a pick.
    click(popup, popup->choiceCenter(2));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(owner.tones, std::vector<EmojiSkinTone>{EmojiSkinTone::mediumLight});
    // The first emoji of section 1 is now shown in the chosen medium-light tone.
    EXPECT_EQ(picker->grid->shownText(*picker->grid->sections()[1].emoji[0]), QStringLiteral("👋🏼"));
    EXPECT_TRUE(owner.picks.empty());
    picker->close();
    ASSERT_TRUE(waitUntil([&] { return !picker; }));

    // The owner hands the kept tone to the next picker.
    configuration.selectedSkinTone = owner.tones.back();
    // The configuration still carries defaultSkinTone dark, so a selectedSkinTone takes precedence
    // over the default.
    picker = open(configuration);
    EXPECT_EQ(picker->skinTone(), EmojiSkinTone::mediumLight);
}

TEST_F(EmojiPicker, AClosingBubbleGivesTheFocusBackToThePickerNotToTheNextControl) {
    // A child of the root, so it sits in the window's focus chain beside the picker's controls and
    // would take the focus if the picker lost it.
    auto* behind = new QPushButton(QStringLiteral("Behind"), root);
    behind->setGeometry(10, 10, 80, 30);
    behind->show();
    window.activateWindow();
    // Focus can only land in an active window, and waitUntil allows for the window system's delay
    // in activating it.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    auto picker = open();
    EmojiChoicePopup* popup = picker->choicePopup;
    // Chosen from, or closed with a click beside it: either way the picker keeps the focus.
    for (bool choose : {true, false}) {
        SCOPED_TRACE(choose);
        click(picker->toneButton, picker->toneButton->rect().center());
        // Waiting until the bubble holds the keys makes sure the test sees where the focus goes
        // back to when the bubble closes.
        ASSERT_TRUE(waitUntil([&] { return popup->hasFocus(); }));
        // When not choosing, the click lands 20 pixels up and left of the bubble's corner, outside
        // it, which closes the bubble without a choice.
        click(popup, choose ? popup->choiceCenter(1) : popup->bubbleRect().topLeft() - QPoint(20, 20));
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(behind->hasFocus());
        EXPECT_TRUE(picker->hasFocus());
    }
}

TEST_F(EmojiPicker, ALongPressOffersTheTonedFormsOrPreviewsAnEmojiWithout) {
    auto picker = open();
    // 🤝 has toned forms, so the long press opens a choice bubble listing them instead of picking.
    longPress(picker->grid->viewport(), cellOf(picker, QStringLiteral("🤝")));
    EmojiChoicePopup* popup = picker->choicePopup;
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->choices().size(), 26u);  // the yellow form, five single tones, twenty mixed
    EXPECT_EQ(popup->choices()[0].text, QStringLiteral("🤝"));
    screenshot(QStringLiteral("emoji-picker-variants"));
    // Finds the light-and-dark handshake by its text rather than by index, so the order of the
    // mixed forms does not affect the test.
    const auto mixed = std::find_if(popup->choices().begin(), popup->choices().end(),
                                    [](const auto& choice) { return choice.text == QStringLiteral("🫱🏻‍🫲🏿"); });
    ASSERT_NE(mixed, popup->choices().end());
    click(popup, popup->choiceCenter(int(mixed - popup->choices().begin())));
    ASSERT_EQ(owner.picks.size(), 1u);
    EXPECT_EQ(owner.picks[0]->text, QStringLiteral("🫱🏻‍🫲🏿"));
    EXPECT_EQ(owner.picks[0]->name, QStringLiteral("handshake: light skin tone, dark skin tone"));
    // A mixed form is picked as it is and leaves the picker's tone alone, so no tone change is
    // reported.
    EXPECT_TRUE(owner.tones.empty());  // a mixed form changes no tone
    ASSERT_TRUE(waitUntil([&] { return !picker; }));

    picker = open();
    // The cat face has no toned forms, so the bubble shows only that emoji, as a preview.
    longPress(picker->grid->viewport(), cellOf(picker, QStringLiteral("🐱")));
    ASSERT_TRUE(picker->choicePopup->isVisible());
    ASSERT_EQ(picker->choicePopup->choices().size(), 1u);
    EXPECT_EQ(picker->choicePopup->choices()[0].name, QStringLiteral("cat face"));
    screenshot(QStringLiteral("emoji-picker-preview"));
    click(picker->choicePopup, picker->choicePopup->bubbleRect().topLeft() - QPoint(20, 20));
    EXPECT_FALSE(picker->choicePopup->isVisible());
    // The count is still the one from the handshake pick, because dismissing the preview with a
    // click beside it picks nothing.
    EXPECT_TRUE(owner.picks.size() == 1u);
}

TEST_F(EmojiPicker, EscapeClosesTheToneChoiceAloneAndThePickerWithTheNextPress) {
    QApplication::setActiveWindow(&window);
    auto picker = open();
    // The picker comes in as the app shows it, from a screen holding the keys.
    click(picker->toneButton, picker->toneButton->rect().center());
    ASSERT_TRUE(picker->choicePopup->isVisible());

    // The first Escape is taken by the bubble alone. The picker must survive it, even after 400 ms
    // for any delayed closing.
    keyboard::press(&window, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(picker->choicePopup->isVisible());
    ASSERT_TRUE(picker) << "one Escape closes one layer";
    processEventsFor(400);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(owner.tones.empty());
    EXPECT_TRUE(owner.picks.empty());

    // With no bubble open, Escape closes the picker itself, still without a pick.
    keyboard::press(&window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !picker; }));
    EXPECT_TRUE(owner.picks.empty());
}

TEST_F(EmojiPicker, PagingKeysMoveTheGridFromTheStartAndAfterAClickInIt) {
    auto picker = open();
    EmojiGridView* grid = picker->grid;
    const int last = int(grid->sections().size()) - 1;
    // At least two sections are needed for the bar check at the bottom to mean anything.
    ASSERT_GT(last, 0);
    // The sheet holds the keys from the start, in its search field; the page keys, which the
    // field has no use for, move the grid (Home and End are the field's own).
    keyboard::press(&window, Qt::Key_PageDown);
    // One PageDown moves the content by exactly one viewport height.
    EXPECT_EQ(grid->contentOffset(), grid->viewport()->height());
    // The loop is capped at 200 presses, so a grid that stops scrolling fails the test instead of
    // hanging it.
    for (int i = 0; i < 200 && grid->contentOffset() < grid->verticalScrollBar()->maximum(); ++i)
        keyboard::press(&window, Qt::Key_PageDown);
    EXPECT_EQ(grid->contentOffset(), grid->verticalScrollBar()->maximum());
    // At the bottom the last section is current, so the bar selects the last category.
    EXPECT_EQ(picker->categoryBar->selectedIndex(), last) << "the bar follows to the last category";
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible()) << "the grid's own bar shows where it is";
    for (int i = 0; i < 200 && grid->contentOffset() > 0; ++i) keyboard::press(&window, Qt::Key_PageUp);
    EXPECT_EQ(grid->contentOffset(), 0);

    // A click on a section's title (no emoji there) gives the grid the keys.
    click(grid->viewport(), QPoint(grid->viewport()->width() / 2, 8));
    // The click lands at y 8, inside the title at the top of the first section.
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_TRUE(owner.picks.empty());
    keyboard::press(&window, Qt::Key_End);
    EXPECT_EQ(grid->contentOffset(), grid->verticalScrollBar()->maximum());
    keyboard::press(&window, Qt::Key_PageUp);
    // From the bottom, PageUp moves back exactly one viewport height.
    EXPECT_EQ(grid->contentOffset(), grid->verticalScrollBar()->maximum() - grid->viewport()->height());
}

// Opened, as from a key in the app, the picker has the keys in its search field: what is typed
// searches at once, and every stop Tab reaches shows its focus and takes Space.
TEST_F(EmojiPicker, OpensWithTheKeysInSearchAndEveryStopShowsItsFocusAndTakesSpace) {
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    auto picker = open();
    QLineEdit* search = picker->searchField->lineEdit();
    // The picker puts the keys in its search field by itself; no click is sent before typing.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == search; })) << "the search field has the keys";
    keyboard::type(&window, QStringLiteral("cat"));
    EXPECT_EQ(picker->searchField->text(), QStringLiteral("cat")) << "typing reaches Search without a click";
    // isSearching turns true as soon as the field holds text.
    EXPECT_TRUE(picker->isSearching());
    picker->close();
    ASSERT_TRUE(waitUntil([&] { return !picker; }));

    QPointer<EmojiPickerViewController> walked;
    // walk receives the window, a step that closes the walked picker and waits until no layer is
    // shown, and a step that opens a fresh picker with both the Random and Reset buttons. It
    // returns the stops it reached, each with whether it showed focus and took Space.
    const auto stops = focuswalk::walk({&window,
                                        [&] {
                                            if (walked) walked->close();
                                            // Waiting both for the picker to go and for no layer
                                            // to be shown keeps a round from starting while the
                                            // last picker is still on screen.
                                            waitUntil([&] { return !walked && !ui::isLayerShown(&window); });
                                        },
                                        [&] {
                                            EmojiPickerConfiguration everything;
                                            everything.displayRandomButton = true;
                                            everything.displayResetButton = true;
                                            walked = open(everything);
                                        }});
    for (const focuswalk::Stop& stop : stops) {
        EXPECT_TRUE(stop.showsFocus) << stop.name.toStdString() << " shows no focus (" << stop.path.toStdString() << ")";
        EXPECT_TRUE(stop.takesSpace) << stop.name.toStdString() << " ignores Space (" << stop.path.toStdString() << ")";
    }
    ASSERT_EQ(stops.size(), 4u) << "the search field, Random, Reset and the grid";
    // The walk starts in the search field, where the picker put the keys.
    EXPECT_TRUE(stops.front().name.startsWith(QStringLiteral("QLineEdit")));
}

// The grid reached with Tab shows a ring and pages with Space; a bubble opened over it takes
// Space as a click on its marked choice.
TEST_F(EmojiPicker, TheGridShowsItsFocusAndPagesWithSpaceAndTheBubbleTakesSpaceAsAClick) {
    QApplication::setActiveWindow(&window);
    auto picker = open();
    EmojiGridView* grid = picker->grid;
    // No Random or Reset button is shown by default, so Tab from the search field reaches the
    // grid.
    keyboard::press(&window, Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus());
    const QImage look = grid->grab().toImage();
    // Reads the pixel one in from the left edge, halfway down, which must have the shared
    // focus-ring color.
    EXPECT_EQ(look.pixelColor(1, look.height() / 2), ui::Button::focusRingColor());
    keyboard::press(&window, Qt::Key_Space);
    // Space pages down by one viewport height, and Shift+Space pages back to the top.
    EXPECT_EQ(grid->contentOffset(), grid->viewport()->height());
    keyboard::press(&window, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(grid->contentOffset(), 0);

    longPress(grid->viewport(), cellOf(picker, QStringLiteral("🐱")));
    ASSERT_TRUE(picker->choicePopup->isVisible());
    // Space in the open bubble acts as a click on its marked choice. The preview's only choice is
    // the cat face, so the cat face is picked.
    keyboard::press(&window, Qt::Key_Space);
    ASSERT_EQ(owner.picks.size(), 1u);
    EXPECT_EQ(owner.picks[0]->text, QStringLiteral("🐱"));
}

TEST_F(EmojiPicker, AnEmptyCatalogueOpensAnEmptyPickerThatStillCloses) {
    // An empty byte array parses to an empty catalogue, which is handed to the picker.
    auto picker = open({}, EmojiCatalogue::parse(QByteArray()));
    EXPECT_TRUE(picker->grid->sections().empty());
    EXPECT_EQ(picker->categoryBar->count(), 0);
    // Searching an empty catalogue leaves the grid empty too.
    picker->searchField->setText(QStringLiteral("face"));
    EXPECT_TRUE(picker->grid->sections().empty());
    // The close button still works and closes the picker without a pick.
    click(picker->closeButton, picker->closeButton->rect().center());
    ASSERT_TRUE(waitUntil([&] { return !picker; }));
    EXPECT_TRUE(owner.picks.empty());
}

TEST_F(EmojiPicker, ScreenshotOfTheCategories) {
    // Skips early, because this test does nothing but take screenshots.
    if (!screenshotsWanted()) GTEST_SKIP();
    EmojiPickerConfiguration configuration;
    configuration.selectedSkinTone = EmojiSkinTone::medium;
    auto picker = open(configuration);
    screenshot(QStringLiteral("emoji-picker-categories"));
    // The second screenshot shows section 1 in the medium tone set above.
    picker->grid->scrollToSection(1);
    screenshot(QStringLiteral("emoji-picker-people"));
}
