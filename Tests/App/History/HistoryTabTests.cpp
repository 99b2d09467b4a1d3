/*
 * Tests the Chat tab's history list. It covers age grouping through the static chatsInAgeGroup,
 * the heights of the four groups (sections 0 to 3: today, YESTERDAY, THIS WEEK, then the oldest),
 * the text and thumbnail of each HistoryCell, the empty placeholder, and live updates from the
 * model manager. It also covers opening conversations by click or key, starting new ones from the
 * input bar, and cell reuse over long lists. Each section begins with a title row at row 0, and
 * cards follow from row 1. Tests that loop over cases inside one test replace the window at the
 * end of each pass, so the next open() starts on a fresh one.
 */
#include "ChatScreenProbe.h"
#include "HistoryFixture.h"
#include "KeyboardInput.h"

#include "Views/Cell/Chat/HistoryCell.h"
#include "Views/Chat/ChatViewController.h"
#include "Views/Components/HistorySection.h"
#include "Views/Shared/InputBarController.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/ViewHelpers.h"
#include "Widgets/ScrollIndicator.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

namespace {

// The title row of a group and the cards of a group, as the table lays them out.
double rowHeight(TabChatViewController* screen, int section, int row) {
    // Height of the row's rectangle as the table currently lays it out.
    return screen->historyTableView->rectForRow({section, row}).height();
}

// Starts at row 1 to skip the title row, so a group with no cards sums to 0.
double cardsHeight(TabChatViewController* screen, int section) {
    double total = 0;
    for (int row = 1; row < screen->historyTableView->numberOfRows(section); ++row) total += rowHeight(screen, section, row);
    return total;
}

// Ids in the order given, so a comparison also checks order.
std::vector<std::string> ids(const std::vector<ChatPtr>& chats) {
    std::vector<std::string> out;
    for (const ChatPtr& c : chats) out.push_back(c->id);
    return out;
}

}  // namespace

using HistoryTab = HistoryFixture;

// Each age must land in exactly one section, and the out-of-range sections -1 and 4 must stay
// empty.
TEST_F(HistoryTab, EachConversationFallsInExactlyOneAgeGroup) {
    // A fixed time rather than now(), so the boundary ages are exact.
    const std::int64_t t = 1'800'000'000;
    struct Case {
        std::int64_t age;
        int section;
    };
    // Boundaries in seconds: 86399 is still today and 86400 is yesterday; 172800 starts THIS WEEK;
    // 604800 (seven days) starts the oldest group. A chat edited an hour in the future (-3600)
    // counts as today.
    const Case cases[] = {{0, 0},      {86399, 0},  {86400, 1},  {172799, 1}, {172800, 2},
                          {604799, 2}, {604800, 3}, {9'000'000, 3}, {-3600, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        const std::vector<ChatPtr> list{chat("a", t - c.age)};
        for (int section = -1; section <= 4; ++section)
            EXPECT_EQ(TabChatViewController::chatsInAgeGroup(list, t, section).size(), section == c.section ? 1u : 0u)
                << "section " << section;
    }
    // A group keeps the list's order (newest first).
    const std::vector<ChatPtr> list{chat("new", t - 10), chat("old", t - 3 * day), chat("mid", t - 20)};
    // "old", three days back, falls in section 2 and drops out; the other two come back in the
    // list's order.
    EXPECT_EQ(ids(TabChatViewController::chatsInAgeGroup(list, t, 0)), (std::vector<std::string>{"new", "mid"}));
}

TEST_F(HistoryTab, GroupsKeepTheirHeightsAndTheFirstTitleInsetBelongsToToday) {
    struct Case {
        const char* name;
        int today;
        int yesterday;
        double todayTitleRow;
        double todayCards;
        double yesterdayTitleTop;  // the "YESTERDAY" title, from the top of the list
    };
    // When today has cards, its title row is 20 + 17 + 12 = 49. One card is 64 + 5 = 69; three
    // cards are 3 x 64 + 24 + 5 = 221. The YESTERDAY label then sits at 49 + cards + 25. When
    // today is empty, its title row shrinks to 1 and the label sits at 1 + 25 = 26.
    const Case cases[] = {
        {"today empty: a 1-point row, yesterday 25 below it", 0, 1, 1, 0, 1 + 25},
        {"one card: 64 + 5", 1, 1, 20 + 17 + 12, 69, 20 + 17 + 12 + 69 + 25},
        {"three cards: 3 x 64 + 24 + 5", 3, 1, 20 + 17 + 12, 221, 20 + 17 + 12 + 221 + 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ChatPtr> chats;
        // Today's chats are one second apart, and yesterday's sit one day further back.
        for (int i = 0; i < c.today; ++i) chats.push_back(chat("t" + std::to_string(i), now() - i));
        for (int i = 0; i < c.yesterday; ++i) chats.push_back(chat("y" + std::to_string(i), now() - day - i));
        store(chats);
        // The screen is opened only once; later cases restore the list under the live screen and
        // rely on it updating.
        if (!screen) open();
        settle();
        EXPECT_EQ(rowHeight(screen, 0, 0), c.todayTitleRow);
        EXPECT_EQ(cardsHeight(screen, 0), c.todayCards);
        EXPECT_EQ(cardsHeight(screen, 2), 0);
        EXPECT_EQ(rowHeight(screen, 2, 0), 1);  // "THIS WEEK" is empty
        auto* title = qobject_cast<HistorySection*>(screen->historyTableView->cellForRow({1, 0}));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->titleLabel->isVisibleTo(screen));
        EXPECT_EQ(title->titleLabel->text(), "YESTERDAY");
        // Maps the label's origin into the viewport, which gives its distance from the top of the
        // list.
        const QPoint top = title->titleLabel->mapTo(screen->historyTableView->viewport(), QPoint(0, 0));
        EXPECT_EQ(top.y(), c.yesterdayTitleTop);
        auto* todayTitle = qobject_cast<HistorySection*>(screen->historyTableView->cellForRow({0, 0}));
        ASSERT_NE(todayTitle, nullptr);
        // Today's title frame is hidden exactly when today has no cards.
        EXPECT_EQ(todayTitle->titleFrameView->isHidden(), c.today == 0);
    }
}

TEST_F(HistoryTab, ACardShowsPlainTextAndItsOwnThumbnail) {
    struct Case {
        const char* name;
        ChatPtr chat;
        QString name_;
        QString message;
        QString letter;  // shown in the circle; empty with the picture side shown
        bool letterShown;
    };
    const std::int64_t t = now();
    // Case b: the letter is the title's first character "É". Case c: markup shows as literal text,
    // and only the first line of the message appears. A chat without a tutor shows the picture
    // side rather than the letter circle.
    const Case cases[] = {
        {"tutor with an empty title: an empty circle", chat("a", t, "", "tutor-1"), "", "", "", true},
        {"tutor: the first character", chat("b", t, "Élodie 👩🏽‍🏫", "tutor-1", "v1", "Bonjour"), "Élodie 👩🏽‍🏫",
         "Bonjour", "É", true},
        {"markup and several lines stay plain, one line", chat("c", t, "<b>Bold</b>", "", "v1", "<i>x</i>\nsecond"),
         "<b>Bold</b>", "<i>x</i>", "", false},
        {"no messages: an empty second line", chat("d", t, "Quiet"), "Quiet", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryCell cell;
        cell.resize(353, 76);
        cell.configure(*c.chat, false);
        EXPECT_EQ(cell.nameLabel->text(), c.name_);
        EXPECT_EQ(cell.messageLabel->text(), c.message);
        EXPECT_EQ(cell.thumbLabel->text(), c.letter);
        // Exactly one of the letter circle and the picture view is visible.
        EXPECT_EQ(!cell.thumbLabel->isHidden(), c.letterShown);
        EXPECT_EQ(!cell.thumbImageView->isHidden(), !c.letterShown);
    }
}

// A reused cell must drop its old image when the new chat's version is unknown, and also when the
// version's avatar cannot be loaded.
TEST_F(HistoryTab, AReusedCardDropsThePictureOfTheConversationItShowedBefore) {
    HistoryCell cell;
    QImage previous(40, 40, QImage::Format_ARGB32);
    previous.fill(Qt::red);
    cell.thumbImageView->setImage(previous);
    // "no-such-version" is not in the catalogue set up by SetUp.
    cell.configure(*chat("x", now(), "Unknown model", "", "no-such-version"), true);
    EXPECT_FALSE(cell.thumbImageView->hasImage());
    cell.thumbImageView->setImage(previous);
    cell.configure(*chat("y", now(), "Bad avatar address"), true);  // v1's avatar is no address
    EXPECT_FALSE(cell.thumbImageView->hasImage());
    // Without a tutor, the picture view stays shown even though it is empty.
    EXPECT_FALSE(cell.thumbImageView->isHidden());
}

TEST_F(HistoryTab, ThePlaceholderCoversTheListOnlyWhileThereIsNoConversation) {
    open();
    EXPECT_TRUE(screen->empyView->isVisible());
    EXPECT_EQ(screen->empyView->desLabel->text(), "Your history is empty.");
    // With no chats, each of the four title rows collapses to 1 point.
    for (int section = 0; section < 4; ++section) EXPECT_EQ(rowHeight(screen, section, 0), 1);
    screenshot(QStringLiteral("history-empty"));

    store({chat("a", now())});
    EXPECT_FALSE(screen->empyView->isVisible());
    // Two rows: today's title and the one card.
    ASSERT_EQ(screen->historyTableView->numberOfRows(0), 2);

    // The deletion goes through the shared manager, not the screen; the list and the placeholder
    // follow it after settle().
    ASSERT_TRUE(ModelManagerImpl::shared().deleteChat("a").ok());
    settle();
    EXPECT_TRUE(screen->empyView->isVisible());
    EXPECT_EQ(screen->historyTableView->numberOfRows(0), 1);
}

TEST_F(HistoryTab, AConversationChangedElsewhereMovesOrLeavesAtOnce) {
    store({chat("old", now() - 3 * day, "Trip plans"), chat("new", now() - 10, "Recipes")});
    open();
    // Two rows: the THIS WEEK title plus the card for "old", which is three days back.
    EXPECT_EQ(screen->historyTableView->numberOfRows(2), 2);  // "old" is under THIS WEEK

    ASSERT_TRUE(ModelManagerImpl::shared().renameChat("old", "Trip to Porto").ok());
    settle();
    // The rename moves "old" out of THIS WEEK and leaves only the title row there.
    EXPECT_EQ(screen->historyTableView->numberOfRows(2), 1);
    // Card row 1 of today is the newest, so the renamed chat now comes before "Recipes", which is
    // 10 seconds old.
    auto* first = qobject_cast<HistoryCell*>(screen->historyTableView->cellForRow({0, 1}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nameLabel->text(), "Trip to Porto");

    ASSERT_TRUE(ModelManagerImpl::shared().deleteChat("old").ok());
    settle();
    first = qobject_cast<HistoryCell*>(screen->historyTableView->cellForRow({0, 1}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nameLabel->text(), "Recipes");
    EXPECT_EQ(screen->historyTableView->numberOfRows(0), 2);
}

TEST_F(HistoryTab, AClickOnACardOpensItEvenWhileTheBarHasTheFocus) {
    // Both passes click the second card. In the typing pass the bar holds the focus first, and a
    // direct openChat must push nothing.
    for (bool typing : {false, true}) {
        SCOPED_TRACE(typing ? "typing in the bar" : "bar idle");
        store({chat("first", now() - 5, "First"), chat("second", now() - 50, "Second")});
        open();
        QApplication::setActiveWindow(window);
        if (typing) {
            screen->inputChatView->inputTextView->setFocus(Qt::OtherFocusReason);
            settle();
            ASSERT_TRUE(screen->inputChatView->inputTextView->hasFocus());
            EXPECT_FALSE(screen->canOpenHistoryMessage());
            // The rule itself: no conversation opens while the keyboard is up.
            screen->openChat("first");
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
        }
        // Row 2 is today's second card, "second", which is 45 seconds older than "first".
        const QRect card = screen->historyTableView->rectForRow({0, 2});
        QTest::mouseClick(screen->historyTableView->viewport(), Qt::LeftButton, {}, card.center());
        settle();
        ASSERT_EQ(navigation->viewControllers().size(), 2u);
        auto* opened = qobject_cast<ChatViewController*>(navigation->topViewController());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->conversationId(), "second");
        EXPECT_TRUE(opened->hidesBottomBarWhenPushed);
        // Replaces the window as SetUp does, so the next pass opens on a new one.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = new ui::Window();
        window->resize(393, 852);
        ui::Screen::shared().setMainWindow(window);
    }
}

TEST_F(HistoryTab, ScreenshotOfAllFourGroups) {
    ModelConfigModel catalogue;
    catalogue.name = "Oxu";
    catalogue.versions = {version("v1")};
    // An avatar address here, unlike SetUp's, lets cards query the image cache.
    catalogue.versions[0].avatar = "https://example.org/v1.png";
    RemoteConfigManagerImpl::shared().modelConfigPublisher.accept(catalogue);
    // The model's avatar is in the cache: an accent disc.
    installImageCacheQuery([](const QString&, std::function<void(const ImageCacheLookup&)> done) {
        QImage image(80, 80, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(AppColor::accent);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(8, 8, 64, 64));
        painter.end();
        done(ImageCacheLookup{image, std::nullopt});
    });
    const std::int64_t t = now();
    // Two chats are today (1 minute and 1 hour old), one is yesterday, two are this week (3 and 4
    // days), and two are older (20 and 40 days).
    store({chat("1", t - 60, "Weekend in Lisbon", "", "v1", "Try the pastéis de nata near the tram stop."),
           chat("2", t - 3600, "Spanish practice", "tutor-es", "v1", "¡Muy bien! Ahora conjuga «tener»."),
           chat("3", t - day - 100, "Budget spreadsheet", "", "v1", "Sum column B, then divide by the months."),
           chat("4", t - 3 * day, "Grammar check", "tutor-en", "v1", "\"Fewer\" fits countable nouns."),
           chat("5", t - 4 * day, "Birthday poem", "", "v1", "Roses in June, and candles that glow..."),
           chat("6", t - 20 * day, "Kitchen plans", "", "v1", "A galley layout keeps the triangle tight."),
           chat("7", t - 40 * day, "Marathon training", "tutor-run", "v1", "Week 6: two easy runs and a long one.")});
    open();
    EXPECT_FALSE(screen->empyView->isVisible());
    screenshot(QStringLiteral("history-four-groups"));
    // An offset far past the content, for the bottom of the list.
    screen->historyTableView->setContentOffset(1e6);
    screenshot(QStringLiteral("history-four-groups-bottom"));
    // Row 1 of section 3 is "6", the newest of the oldest group; it has v1 and no tutor, so it
    // gets the cached picture.
    auto* card = qobject_cast<HistoryCell*>(screen->historyTableView->cellForRow({3, 1}));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->thumbImageView->hasImage());
    // Removes the cache query so it does not reach later tests.
    installImageCacheQuery({});
}

TEST_F(HistoryTab, TheBarStartsANewConversationThatComesFirstUnderToday) {
    QImage photo(32, 32, QImage::Format_ARGB32);
    photo.fill(Qt::darkGreen);
    struct Case {
        const char* name;
        QString text;
        bool textMode;
        bool withPhoto;
    };
    // The second case sends three blanks in picture mode with a photo; the blanks must reach the
    // new conversation unchanged.
    const Case cases[] = {
        {"typed text, text reply", QStringLiteral("Plan a picnic"), true, false},
        {"blanks count as text; picture reply with a photo", QStringLiteral("   "), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store({chat("older", now() - 100, "Older")});
        open();
        QApplication::setActiveWindow(window);
        screen->focusInput();
        settle();
        QTest::keyClicks(screen->inputChatView->inputTextView, c.text);
        if (!c.textMode) screen->inputBar->setOutputMode(false);
        if (c.withPhoto) screen->inputBar->applyPickedImage(photo);
        // Half a virtual second passes before the send button's state is checked.
        time.advance(0.5);
        settle();
        ASSERT_EQ(TabChatViewController::currentSendButtonState(), SendButtonState::send);
        QTest::mouseClick(screen->inputChatView->sendButton, Qt::LeftButton);
        time.advance(0.05);
        settle();

        ASSERT_EQ(navigation->viewControllers().size(), 2u);
        auto* opened = qobject_cast<ChatViewController*>(navigation->topViewController());
        ASSERT_NE(opened, nullptr);
        // The new conversation carries the typed text, the output mode and the photo from the bar.
        EXPECT_EQ(ChatScreenProbe(opened).firstMessage(), c.text.toStdString());
        EXPECT_EQ(ChatScreenProbe(opened).isTextMode(), c.textMode);
        EXPECT_EQ(ChatScreenProbe(opened).imageMess().has_value(), c.withPhoto);
        const std::string newId = opened->conversationId();
        // The bar is ready for the next one.
        EXPECT_TRUE(screen->inputChatView->inputTextView->text().isEmpty());
        EXPECT_EQ(TabChatViewController::currentSendButtonState(), SendButtonState::microphone);

        // Popped without animation; the new chat must then be the first card under today, and the
        // front of the stored list.
        navigation->popViewController(false);
        settle();
        auto* first = qobject_cast<HistoryCell*>(screen->historyTableView->cellForRow({0, 1}));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->nameLabel->text(), "New Conversation");
        const auto& stored = ModelManagerImpl::shared().chatListPublisher.value()->chatList;
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(stored.front()->id, newId);
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = new ui::Window();
        window->resize(393, 852);
        ui::Screen::shared().setMainWindow(window);
    }
}

TEST_F(HistoryTab, ReturnInTheBarStartsTheConversationAndTheKeysFollowIt) {
    store({chat("older", now() - 100, "Older")});
    open();
    QApplication::setActiveWindow(window);
    screen->focusInput();
    settle();
    auto* text = screen->inputChatView->inputTextView.get();
    // Precondition: the keys reach the bar only while it has the focus.
    ASSERT_EQ(window->focusWidget(), text);
    keyboard::press(window, Qt::Key_Return);
    settle();
    // Return with nothing typed must push no conversation.
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "Return on an empty bar does nothing";
    keyboard::type(window, QStringLiteral("Plan a picnic"));
    keyboard::press(window, Qt::Key_Return);
    time.advance(0.05);
    settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto* opened = qobject_cast<ChatViewController*>(navigation->topViewController());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(ChatScreenProbe(opened).firstMessage(), "Plan a picnic");
    EXPECT_TRUE(text->text().isEmpty());
    // After the send, keyboard focus follows into the opened conversation's own bar.
    EXPECT_EQ(window->focusWidget(), opened->inputChatView->inputTextView.get()) << "the keys move to the conversation's bar";
}

TEST_F(HistoryTab, FiveThousandConversationsAreCrossedByKeysOnceTheListIsClicked) {
    std::vector<ChatPtr> chats;
    // Chats are 600 seconds apart, so i = 143 (85800 s) is the last in today and i = 144 (86400 s)
    // the first yesterday. The list spans about 35 days, which covers all four groups.
    for (int i = 0; i < 5000; ++i) chats.push_back(chat(std::to_string(i), now() - i * 600, "Talk " + std::to_string(i)));
    store(chats);
    open();
    QApplication::setActiveWindow(window);
    auto* table = screen->historyTableView.get();
    auto* indicator = table->findChild<ui::ScrollIndicator*>();
    ASSERT_NE(indicator, nullptr);
    // A click on the first group's title gives the list the keys and opens nothing.
    const QPoint title = table->rectForRow({0, 0}).center();
    // The click goes to the child under the title's centre, mapped into that child's coordinates,
    // as a real press would.
    QWidget* hit = table->viewport()->childAt(title);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(table->viewport(), title));
    settle();
    ASSERT_EQ(window->focusWidget(), table);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    keyboard::press(window, Qt::Key_End);
    settle();
    const int lastSection = table->numberOfSections() - 1;
    const ui::IndexPath oldest{lastSection, table->numberOfRows(lastSection) - 1};
    const auto rows = table->indexPathsForVisibleRows();
    ASSERT_FALSE(rows.empty());
    // After End, the last visible row is the last card of the last section, "Talk 4999".
    EXPECT_EQ(rows.back(), oldest) << "End reaches the oldest conversation";
    auto* card = qobject_cast<HistoryCell*>(table->cellForRow(oldest));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->nameLabel->text(), QStringLiteral("Talk 4999"));
    EXPECT_TRUE(indicator->isVisible()) << "the list shows where it is while it moves";
    // QRect::bottom() is top + height - 1, so this means the handle touches the indicator's lower
    // edge.
    EXPECT_EQ(indicator->handleRect().bottom(), indicator->height() - 1);

    const double end = table->contentOffset();
    keyboard::press(window, Qt::Key_PageUp);
    // PageUp, Home and PageDown move by exactly one viewport height or to the top, and none of
    // them opens a conversation.
    EXPECT_EQ(table->contentOffset(), end - table->viewport()->height());
    keyboard::press(window, Qt::Key_Home);
    EXPECT_EQ(table->contentOffset(), 0);
    keyboard::press(window, Qt::Key_PageDown);
    EXPECT_EQ(table->contentOffset(), table->viewport()->height());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(HistoryTab, AClickOnThePlaceholderOpensTheBarForTyping) {
    open();
    QApplication::setActiveWindow(window);
    const QPoint centre = screen->empyView->centerView->rect().center();
    QTest::mouseClick(screen->empyView->centerView, Qt::LeftButton, {}, centre);
    settle();
    EXPECT_TRUE(screen->inputChatView->inputTextView->hasFocus());
    // The placeholder click puts the bar into typing mode with the focus and a visible text field.
    EXPECT_EQ(screen->inputBar->chatMode, ChatInputMode::typing);
    EXPECT_GT(screen->inputChatView->inputTextView->height(), 0);
}

TEST_F(HistoryTab, ScrollingALongHistoryReusesCardsEachWithItsOwnThumbnail) {
    // Every cache lookup returns a 40 x 40 accent image, so only a missing version leaves a card
    // without a picture.
    installImageCacheQuery([](const QString&, std::function<void(const ImageCacheLookup&)> done) {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(AppColor::accent);
        done(ImageCacheLookup{image, std::nullopt});
    });
    ModelConfigModel catalogue;
    catalogue.name = "Oxu";
    catalogue.versions = {version("v1")};
    catalogue.versions[0].avatar = "https://example.org/v1.png";
    RemoteConfigManagerImpl::shared().modelConfigPublisher.accept(catalogue);
    std::vector<ChatPtr> chats;
    // Every third belongs to a tutor; every fifth names a model version nobody has.
    for (int i = 0; i < 300; ++i)
        chats.push_back(chat(std::to_string(i), now() - i * 3000, "Talk " + std::to_string(i), i % 3 == 0 ? "tutor" : "",
                             i % 5 == 0 ? "gone" : "v1", "Message " + std::to_string(i)));
    store(chats);
    open();
    auto* table = screen->historyTableView.get();
    // Steps of 700 points down the whole list, checking each visible card after the table has
    // settled.
    for (double y = 0; y < table->contentHeight(); y += 700) {
        table->setContentOffset(y);
        settle();
        for (const ui::IndexPath& path : table->indexPathsForVisibleRows()) {
            auto* card = qobject_cast<HistoryCell*>(table->cellForRow(path));
            // Title rows are not HistoryCell and are skipped.
            if (!card) continue;
            // Reads the index back from the name, e.g. "Talk 15" gives 15, so each card is checked
            // against its own chat.
            const int i = card->nameLabel->text().section(' ', 1).toInt();
            SCOPED_TRACE(i);
            EXPECT_EQ(card->messageLabel->text(), "Message " + QString::number(i));
            EXPECT_EQ(!card->thumbLabel->isHidden(), i % 3 == 0);
            EXPECT_EQ(card->thumbImageView->hasImage(), i % 3 != 0 && i % 5 != 0);
        }
        // The fifth step (0, 700, 1400, 2100, 2800) is captured.
        if (y == 2800) screenshot(QStringLiteral("history-long-scrolled"));
    }
    // Fewer than 30 built cells for 300 chats shows that the cards are reused.
    EXPECT_LT(table->builtCellCount(), 30);
    installImageCacheQuery({});
}
