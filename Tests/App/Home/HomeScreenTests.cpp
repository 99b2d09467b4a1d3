/*
 * Tests the home tab's sections, taps and prompts through HomeFixture. It checks how the Recently,
 * Most used and Tutor sections size and place themselves from the stored chats and usage history,
 * and what taps on their items store and open. It also covers the tutor chips and the delayed
 * scroll to them, and the first appearance's ad clock and review prompt: alone, behind another
 * popup, and when no browser opens the review page. The tutor menu and the header's speaker are
 * tested last. Tests publish data through the shared managers, open the tab, tap items at computed
 * positions and check after settle or advance.
 */
#include "HomeScreenProbe.h"
#include "HomeFixture.h"
#include "KeyboardInput.h"

#include "Ads/MobileAds.h"
#include "Consent/ConsentInformation.h"
#include "System/ReviewRequester.h"
#include "Views/Cell/MostUsedSection.h"
#include "Views/Cell/RecentlySection.h"
#include "Views/Cell/TutorSection.h"
#include "Views/Popup/OpenFailurePopup.h"
#include "Views/Popup/ReviewRequestPopup.h"
#include "Views/Popup/TutorEditPopup.h"
#include "Views/TabHome/TutorDragViewController.h"
#include "Views/Tabbar/TabbarViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// frameForItem is in content coordinates; subtracting the content offset gives the point in the
// viewport, so a scrolled collection is still tapped on the right item.
void tapItem(ui::CollectionView* collection, int row) {
    const QPointF inContent = collection->frameForItem({0, row}).center();
    QTest::mouseClick(collection->viewport(), Qt::LeftButton, {}, (inContent - collection->contentOffset()).toPoint());
}

// Arguments in order: tutor id, task id, edit time and use count.
UsageHistoryTaskModel used(std::string tutorId, std::string taskId, std::int64_t edited, std::int64_t count) {
    return UsageHistoryTaskModel{std::move(tutorId), std::move(taskId), edited, count};
}

}  // namespace

TEST_F(HomeFixture, SectionsShowByUsageHistoryAndChatList) {
    struct Case {
        const char* name;
        bool history;
        std::vector<ChatPtr> chats;
        bool recently;
        bool mostUsed;
    };
    // Recently shows when there is a conversation or a usage history; Most used shows only with a
    // usage history.
    const std::vector<Case> cases = {
        {"fresh: nothing stored", false, {}, false, false},
        {"one conversation", false, {chat("c1", 100, "Trip")}, true, false},
        {"tutor conversations only", false, {chat("c2", 100, "Grammar", "T1")}, true, false},
        {"usage history, no conversation", true, {}, true, true},
        {"both", true, {chat("c1", 100, "Trip")}, true, true},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeChats(c.chats);
        ModelManagerImpl::shared().historyTaskPublisher.accept(
            c.history ? std::vector<UsageHistoryTaskModel>{used("T1", "K1", 100, 1)} : std::vector<UsageHistoryTaskModel>{});
        settle();
        EXPECT_EQ(screen->recentlySectionView->height(), c.recently ? 360 : 0);
        EXPECT_EQ(screen->recentlySectionView->y(), c.recently ? 16 : 0);
        EXPECT_EQ(screen->mostUsedSectionView->height(), c.mostUsed ? 210 : 0);
        // Each shown section adds its gap and height, and 20 follows before the tutors. With both
        // shown: 16 + 360 + 20 + 210 + 20 = 626; with neither: 20.
        const int tutorTop = (c.recently ? 16 + 360 : 0) + (c.mostUsed ? 20 + 210 : 0) + 20;
        EXPECT_EQ(screen->tutorSectionView->y(), tutorTop);
    }
    // Deleting every conversation hides "Recently" although tasks were used.
    storeChats({});
    settle();
    EXPECT_EQ(screen->recentlySectionView->height(), 0);
    EXPECT_EQ(screen->mostUsedSectionView->height(), 210);
}

TEST_F(HomeFixture, EmptySectionsShowPlaceholdersThatDoNothing) {
    open();
    screenshot(QStringLiteral("home-empty"));
    // "T9" is not among the fixture's tutors, so only the T1 task can be shown.
    storeChats({chat("c1", 100, "Plan a weekend in Lisbon", "", {"Plan a weekend", "Day one: Alfama..."})});
    ModelManagerImpl::shared().historyTaskPublisher.accept({used("T1", "K2", 200, 1), used("T9", "gone", 300, 5)});
    settle();
    auto* recently = screen->recentlySectionView;
    // With one chat and one usable task, the collections still show 4, 5 and 8 items; the rest are
    // placeholders.
    EXPECT_EQ(recently->tasksCollectionView->numberOfItems(0), 4);
    EXPECT_EQ(recently->chatsCollectionView->numberOfItems(0), 5);
    EXPECT_EQ(screen->mostUsedSectionView->tasksCollectionView->numberOfItems(0), 8);
    ASSERT_EQ(recently->listTask.size(), 1u) << "a task whose tutor is gone is left out";
    // Rows 1 and 3 are placeholders in every collection, and tapping them must store and open
    // nothing.
    for (int row : {1, 3}) {
        tapItem(recently->tasksCollectionView, row);
        tapItem(recently->chatsCollectionView, row);
        tapItem(screen->mostUsedSectionView->tasksCollectionView, row);
    }
    settle();
    EXPECT_EQ(pushedChat(), nullptr);
    EXPECT_EQ(storedChats().size(), 1u);
    // A tap that arrives after its list shrank reads nothing outside it.
    recently->didSelectItem(*recently->chatsCollectionView, {0, 7});
    screen->mostUsedSectionView->didSelectItem(*screen->mostUsedSectionView->tasksCollectionView, {0, -1});
    EXPECT_EQ(pushedChat(), nullptr);
}

TEST_F(HomeFixture, ATaskTapStoresATaskConversationThatOpensWithItsGreeting) {
    // The history is published before open, so the first Recently task is T1's K2, "Summarise".
    ModelManagerImpl::shared().historyTaskPublisher.accept({used("T1", "K2", 200, 1)});
    open();
    tapItem(screen->recentlySectionView->tasksCollectionView, 0);
    settle();
    ASSERT_EQ(storedChats().size(), 1u);
    const ChatPtr stored = storedChats().front();
    EXPECT_EQ(stored->title, "Summarise");
    EXPECT_EQ(stored->tutorID, "T1");
    EXPECT_EQ(stored->taskID, std::optional<std::string>("K2"));
    ChatViewController* chat = pushedChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->conversationId(), stored->id);
    EXPECT_FALSE(chat->hidesBottomBarWhenPushed);
    EXPECT_TRUE(screen->recentlySectionView->listChat.empty()) << "a tutor's conversation is not a recent chat";

    // Steps virtual time in 0.2 s, for up to 10000 ms, until the tutor's greeting has been stored
    // as the conversation's first message.
    ASSERT_TRUE(waitUntil(
        [&] {
            time.advance(0.2);
            const auto& list = storedChats();
            return !list.empty() && !list.front()->messageList.empty();
        },
        10000));
    EXPECT_EQ(storedChats().front()->messageList.at(0)->role, "assistant");
}

TEST_F(HomeFixture, ARecentConversationReopensWithoutTheTabBar) {
    // c2 has the older edit time (50 against 100), so it is the second row.
    storeChats({chat("c1", 100, "Trip"), chat("c2", 50, "Older")});
    open();
    tapItem(screen->recentlySectionView->chatsCollectionView, 1);
    settle();
    ChatViewController* chat = pushedChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->conversationId(), "c2");
    // A reopened recent conversation hides the tab bar; new ones keep it.
    EXPECT_TRUE(chat->hidesBottomBarWhenPushed);
    EXPECT_EQ(storedChats().size(), 2u);
}

TEST_F(HomeFixture, TheTutorSectionFollowsTheTutorListAndChipTaps) {
    open();
    TutorSection* section = screen->tutorSectionView;
    int tutorTaps = 0;
    // Counts the tap action, so the test can tell a user's chip tap from a selection made by a new
    // list.
    section->selectTutorAction = [&] { ++tutorTaps; };
    ASSERT_TRUE(section->tutorModel.has_value());
    EXPECT_EQ(section->tutorModel->id, "T1");
    EXPECT_EQ(section->tutorCollectionView->selectedItem(), (ui::IndexPath{0, 0}));
    // Tasks sit two to a row: three tasks make two 140-high rows with a gap of 10 (290), and one
    // task makes 140.
    EXPECT_EQ(section->taskCollectionView->height(), 2 * 140 + 10) << "three tasks: two rows";

    tapItem(section->tutorCollectionView, 1);
    settle();
    EXPECT_EQ(tutorTaps, 1);
    EXPECT_EQ(section->tutorModel->id, "T2");
    EXPECT_EQ(section->tutorName->text(), QStringLiteral("\u00C9lodie the chef"));
    EXPECT_EQ(section->taskCollectionView->height(), 140);

    // A new list puts T2 first and gives it no tasks.
    auto list = tutors();
    std::swap(list[0], list[1]);
    list[0].taskList.clear();
    RemoteConfigManagerImpl::shared().allTutorListPublisher.accept(list);
    settle();
    EXPECT_EQ(tutorTaps, 1) << "a new list chooses the first tutor without the tap action";
    EXPECT_EQ(section->tutorCollectionView->selectedItem(), (ui::IndexPath{0, 0}));
    EXPECT_EQ(section->tutorModel->id, "T2");
    EXPECT_EQ(section->taskCollectionView->height(), 0) << "a tutor without tasks";

    RemoteConfigManagerImpl::shared().allTutorListPublisher.accept({});
    settle();
    EXPECT_EQ(section->tutorCollectionView->numberOfItems(0), 0);
    EXPECT_EQ(section->tutorModel->id, "T2") << "an empty list keeps the last tutor";
    // Index 3 is past the chips shown, so the tap action must not run.
    section->selectTutor(3);  // a tap for a chip that is gone
    EXPECT_EQ(tutorTaps, 1);
}

TEST_F(HomeFixture, ATutorTaskTapOpensItsConversation) {
    open();
    // Row 2 of T1's tasks is K3, "Make it formal".
    tapItem(screen->tutorSectionView->taskCollectionView, 2);
    settle();
    ASSERT_EQ(storedChats().size(), 1u);
    EXPECT_EQ(storedChats().front()->title, "Make it formal");
    EXPECT_EQ(storedChats().front()->tutorID, "T1");
    ASSERT_NE(pushedChat(), nullptr);
}

TEST_F(HomeFixture, AChipTapScrollsThePageToTheTutorsALittleLater) {
    struct Case {
        const char* name;
        bool chats;
        bool history;
        int target;
    };
    // Each case stores its data and then opens a new screen. The expected scroll is clamped to the
    // scroll bar's maximum, because a short page cannot scroll that far.
    for (const Case& c : {Case{"no conversation", false, true, 0}, Case{"conversations and history", true, true, 620},
                          Case{"conversations only", true, false, 400}}) {
        SCOPED_TRACE(c.name);
        storeChats(c.chats ? std::vector<ChatPtr>{chat("c1", 100, "Trip")} : std::vector<ChatPtr>{});
        ModelManagerImpl::shared().historyTaskPublisher.accept(
            c.history ? std::vector<UsageHistoryTaskModel>{used("T1", "K1", 100, 1)} : std::vector<UsageHistoryTaskModel>{});
        open();
        QScrollBar* bar = screen->scrollView->verticalScrollBar();
        bar->setValue(0);
        tapItem(screen->tutorSectionView->tutorCollectionView, 1);
        // The scroll has not happened 0.2 s after the tap and has happened by 0.4 s.
        advance(0.2);
        EXPECT_EQ(bar->value(), 0) << "not before 0.3 s";
        advance(0.2);
        EXPECT_EQ(bar->value(), std::min(c.target, bar->maximum()));
    }
}

namespace {

// What a person sees of the home tab's review request.
bool reviewPromptShows(TabHomeViewController* screen) {
    // A popup that was never built counts as not showing.
    return screen && screen->reviewRequestPopup.isBuilt() && screen->reviewRequestPopup->isVisible();
}

OpenFailurePopup* shownOpenFailure(QWidget* window) {
    for (OpenFailurePopup* popup : window->findChildren<OpenFailurePopup*>())
        if (popup->isVisible()) return popup;
    return nullptr;
}

void pressEscape(QWidget* window) {
    // Sends Escape to the focused widget, or to the window when nothing has focus.
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
}

}  // namespace

TEST_F(HomeFixture, TheFirstAppearanceStartsTheAdClockAndAsksForAReviewOnceInAPromptOfItsOwn) {
    struct Case {
        bool homeEnabled;
        const char* answer;  // how the person answers the prompt
        int pagesOpened;
    };
    // "Rate OXU" opens the review page once, "Not now" and Escape open nothing, and with the home
    // prompt disabled it never shows.
    for (const Case& c : {Case{true, "Rate OXU", 1}, Case{true, "Not now", 0}, Case{true, "Escape", 0}, Case{false, "", 0}}) {
        SCOPED_TRACE(c.answer);
        MobileAds::shared().reset();
        ConsentInformation::shared().reset();
        ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::granted);
        int reviews = 0;
        // Counts each page the requester tries to open and reports success.
        ReviewRequester::shared().setUrlOpener([&](const QUrl&) {
            ++reviews;
            return true;
        });
        RatingPopupRCModel rating;
        rating.home.enable = c.homeEnabled;
        RemoteConfigManagerImpl::shared().ratingPublisher.accept(rating);
        auto& defaults = UserDefaultService::shared();
        defaults.setIsFirstHome(true);
        defaults.setRatingConfig(RatingPopConfigModel{.isFirstHome = true, .count_chat = 0, .didShow = false});
        defaults.setAdsConfig(AdsModel{});
        HomeScreenProbe::isFirstAppearance() = true;

        // Taken before open; on virtual time the ad clock's start must equal it.
        const std::int64_t openedAt = Clock::nowSeconds();
        open();
        EXPECT_EQ(defaults.adsConfig().interstitialLastTime, openedAt) << "the interval clock starts";
        EXPECT_FALSE(defaults.isFirstHome());
        // The prompt is not up 0.6 s after opening and is up by 0.8 s.
        advance(0.6);
        EXPECT_FALSE(reviewPromptShows(screen));
        advance(0.2);
        EXPECT_EQ(reviewPromptShows(screen), c.homeEnabled);
        EXPECT_EQ(reviews, 0) << "nothing opens outside the app before the person asks for it";
        // The rating config's isFirstHome is cleared only when the prompt was shown.
        EXPECT_EQ(defaults.ratingConfig().isFirstHome, !c.homeEnabled);
        if (c.homeEnabled) {
            ReviewRequestPopup* prompt = screen->reviewRequestPopup;
            EXPECT_EQ(prompt->rateButton->title(), QStringLiteral("Rate OXU"));
            EXPECT_EQ(prompt->notNowButton->title(), QStringLiteral("Not now"));
            EXPECT_TRUE(ModelManagerImpl::shared().showTabbarPopupPublisher.value()) << "modal over the tab";
            if (std::string(c.answer) == "Escape") pressEscape(window);
            else {
                ui::Button* button = std::string(c.answer) == "Not now" ? prompt->notNowButton.get() : prompt->rateButton.get();
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            }
            advance(0.4);
            EXPECT_FALSE(reviewPromptShows(screen));
            EXPECT_FALSE(ModelManagerImpl::shared().showTabbarPopupPublisher.value());
        }
        EXPECT_EQ(reviews, c.pagesOpened);
        EXPECT_EQ(shownOpenFailure(window), nullptr);
        // Two more seconds still bring no interstitial load request.
        advance(2);
        EXPECT_TRUE(MobileAds::shared().loadRequests().empty()) << "no interstitial on the first appearance";

        // The next launch's first appearance asks nothing again.
        HomeScreenProbe::isFirstAppearance() = true;
        // A second open with the first-appearance flag set again must not ask, because the first
        // appearance already cleared the stored first-visit flags.
        open();
        advance(1);
        EXPECT_FALSE(reviewPromptShows(screen));
        EXPECT_EQ(reviews, c.pagesOpened);
        ReviewRequester::shared().setUrlOpener(nullptr);
    }
    MobileAds::shared().reset();
    ConsentInformation::shared().reset();
}

// The review request comes 0.7 s after the first visit. A popup the person opened before then
// stays alone on top: the request waits until it has closed, the tab bar's dimming follows
// whichever shows, and once both have gone the tabs take clicks.
TEST_F(HomeFixture, TheReviewPromptWaitsForAPopupAlreadyShownAndTheDimmingFollowsEach) {
    ConsentInformation::shared().reset();
    ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::granted);
    makeTheReviewPromptDue();

    // The home tab under the main tabs, as a person sees it.
    auto* tabbar = openTabs();
    ASSERT_NE(screen, nullptr);

    // 0.3 s plus the later 0.6 s passes the 0.7 s delay while the chooser is still open.
    advance(0.3);
    ui::Button* chooserButton = screen->baseHeader->pickModelButton;
    QTest::mouseClick(chooserButton, Qt::LeftButton, {}, chooserButton->rect().center());
    settle();
    ASSERT_TRUE(screen->pickModelPopup->isVisible());
    EXPECT_TRUE(tabbar->isDimmed());
    advance(0.6);
    EXPECT_FALSE(reviewPromptShows(screen)) << "the request does not come up over the chooser";
    EXPECT_TRUE(screen->pickModelPopup->isVisible());

    keyboard::press(window, Qt::Key_Escape);
    settle();
    ASSERT_TRUE(screen->pickModelPopup->isHidden());
    EXPECT_TRUE(reviewPromptShows(screen)) << "the request comes once the chooser has gone";
    EXPECT_TRUE(tabbar->isDimmed()) << "the bar stays dimmed under the prompt";

    ui::Button* notNow = screen->reviewRequestPopup->notNowButton;
    QTest::mouseClick(notNow, Qt::LeftButton, {}, notNow->rect().center());
    advance(0.4);
    EXPECT_FALSE(reviewPromptShows(screen));
    EXPECT_FALSE(tabbar->isDimmed());
    // Each click goes to whatever widget is at the tab's centre in the window, so a leftover
    // overlay would take the click and the selected index would not change. The order ends on the
    // home tab.
    for (int index : {1, 2, 0}) {
        ui::Button* item = tabbar->tabBar()->itemButton(index);
        const QPoint centre = item->mapTo(window, item->rect().center());
        QWidget* hit = window->childAt(centre);
        ASSERT_NE(hit, nullptr);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, centre));
        settle();
        EXPECT_EQ(tabbar->selectedIndex(), index) << "a click on tab " << index;
    }
    ConsentInformation::shared().reset();
}

TEST_F(HomeFixture, AReviewPageNoBrowserTookShowsItsLinkWithCopyAndEscapeClosesIt) {
    ConsentInformation::shared().reset();
    ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::granted);
    int attempts = 0;
    ReviewRequester::shared().setUrlOpener([&](const QUrl&) {
        ++attempts;
        // A false return makes the requester treat the page as not opened.
        return false;  // no browser on this desktop
    });
    makeTheReviewPromptDue();
    open();
    advance(0.8);
    ASSERT_TRUE(reviewPromptShows(screen));
    screenshot(QStringLiteral("home-review-prompt-393x852"));
    // Screenshots are taken at phone and desktop sizes, then the window goes back to 393×852 for
    // the clicks.
    window->resize(1920, 1080);
    advance(0.1);
    screenshot(QStringLiteral("home-review-prompt-1920x1080"));
    window->resize(393, 852);
    advance(0.1);

    QTest::mouseClick(screen->reviewRequestPopup->rateButton, Qt::LeftButton, {},
                      screen->reviewRequestPopup->rateButton->rect().center());
    advance(0.4);
    EXPECT_EQ(attempts, 1);
    OpenFailurePopup* failure = shownOpenFailure(window);
    ASSERT_NE(failure, nullptr) << "a page that did not open is not left unsaid";
    const QString link = ReviewRequester::shared().reviewURL().toString();
    EXPECT_EQ(failure->titleLabel->text(), QStringLiteral("No browser"));
    EXPECT_EQ(failure->addressLabel->text(), link);
    // The popup's frame must lie wholly within the window.
    EXPECT_TRUE(QRect(QPoint(), window->size()).contains(QRect(failure->frameView->mapTo(window, QPoint()), failure->frameView->size())));
    screenshot(QStringLiteral("home-review-not-opened-393x852"));
    window->resize(1920, 1080);
    advance(0.1);
    screenshot(QStringLiteral("home-review-not-opened-1920x1080"));

    // The clipboard is emptied first, so the later check only passes if the Copy click put the
    // link there.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(failure->copyButton, Qt::LeftButton, {}, failure->copyButton->rect().center());
    advance(0.4);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
    EXPECT_NE(shownOpenFailure(window), nullptr) << "Copy leaves the popup open";

    pressEscape(window);
    advance(0.4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Polls for up to 3000 ms until no failure popup is visible.
    EXPECT_TRUE(waitUntil([&] { return shownOpenFailure(window) == nullptr; }, 3000));
    EXPECT_FALSE(reviewPromptShows(screen));
    EXPECT_EQ(attempts, 1);
    ReviewRequester::shared().setUrlOpener(nullptr);
    ConsentInformation::shared().reset();
}

TEST_F(HomeFixture, TheMenuButtonOpensTheTutorMenuWhoseRowAsksForTheTutorList) {
    open();
    screen->presentTutorMenu();
    settle();
    auto* popup = qobject_cast<TutorEditPopup*>(screen->presentedViewController());
    ASSERT_NE(popup, nullptr);
    // The menu is one row: 270 by 50.
    EXPECT_EQ(popup->preferredContentSize, QSizeF(270, 50));
    EXPECT_EQ(popup->editButton->actionTitleLabel->text(), QStringLiteral("Edit Tutor"));
    screenshot(QStringLiteral("home-tutor-menu"));
    QSignalSpy asked(popup, &TutorEditPopup::editTutorTapped);
    QTest::mouseClick(popup->editButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(asked.count(), 1);
    // Runs events for the navigation transition plus 100 ms before reading the top view
    // controller.
    processEventsFor(ui::NavigationController::transitionMs + 100);
    auto* tutors = qobject_cast<TutorDragViewController*>(navigation->topViewController());
    ASSERT_NE(tutors, nullptr);
    EXPECT_FALSE(tutors->isStartCreate);

    // With its presenter gone, the row only closes the menu.
    auto* orphan = new TutorEditPopup;
    QSignalSpy orphanAsked(orphan, &TutorEditPopup::editTutorTapped);
    // A popup that no screen presented only closes when its row is tapped, so the signal never
    // fires.
    orphan->editTapped();
    EXPECT_EQ(orphanAsked.count(), 0);
    delete orphan;
}

TEST_F(HomeFixture, TheHeaderSpeakerFollowsAndTogglesTheStoredMuteFlag) {
    open();
    // SetUp stored the voice config muted, so one click on the speaker unmutes the stored flag.
    EXPECT_TRUE(ModelManagerImpl::shared().voiceConfigPublisher.value().isMute);
    QTest::mouseClick(screen->baseHeader->speakerButton, Qt::LeftButton);
    settle();
    EXPECT_FALSE(UserDefaultService::shared().voiceConfig().isMute);
    EXPECT_EQ(ui::heroId(screen->baseHeader->modelLabel), QStringLiteral("ironMan"));
}

TEST_F(HomeFixture, AFilledHome) {
    storeChats({chat("c1", 300, "Plan a weekend in Lisbon", "", {"Plan a weekend", "Day one: wander through Alfama and ride tram 28."}),
                chat("c2", 200, "Explain black holes", "", {"Explain black holes"}), chat("c3", 100, "New Conversation")});
    ModelManagerImpl::shared().historyTaskPublisher.accept({used("T1", "K1", 300, 4), used("T1", "K2", 200, 2), used("T2", "K4", 100, 1)});
    open();
    screenshot(QStringLiteral("home-filled"));
    screen->scrollView->verticalScrollBar()->setValue(screen->scrollView->verticalScrollBar()->maximum());
    screenshot(QStringLiteral("home-filled-bottom"));
    // All three chats are listed, including "New Conversation", which has no messages.
    EXPECT_EQ(screen->recentlySectionView->listChat.size(), 3u);
    // K1 has both the highest count and the latest edit time, so it leads whichever of the two the
    // order uses.
    EXPECT_EQ(screen->mostUsedSectionView->listTask.front().id, "K1");
}
