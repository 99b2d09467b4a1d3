#include "HomeScreenProbe.h"
#include "HomeFixture.h"

#include "Ads/MobileAds.h"
#include "Consent/ConsentInformation.h"
#include "System/ReviewRequester.h"
#include "Views/Cell/MostUsedSection.h"
#include "Views/Cell/RecentlySection.h"
#include "Views/Cell/TutorSection.h"
#include "Views/Popup/TutorEditPopup.h"
#include "Views/TabHome/TutorDragViewController.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

void tapItem(ui::CollectionView* collection, int row) {
    const QPointF inContent = collection->frameForItem({0, row}).center();
    QTest::mouseClick(collection->viewport(), Qt::LeftButton, {}, (inContent - collection->contentOffset()).toPoint());
}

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
    storeChats({chat("c1", 100, "Plan a weekend in Lisbon", "", {"Plan a weekend", "Day one: Alfama..."})});
    ModelManagerImpl::shared().historyTaskPublisher.accept({used("T1", "K2", 200, 1), used("T9", "gone", 300, 5)});
    settle();
    auto* recently = screen->recentlySectionView;
    EXPECT_EQ(recently->tasksCollectionView->numberOfItems(0), 4);
    EXPECT_EQ(recently->chatsCollectionView->numberOfItems(0), 5);
    EXPECT_EQ(screen->mostUsedSectionView->tasksCollectionView->numberOfItems(0), 8);
    ASSERT_EQ(recently->listTask.size(), 1u) << "a task whose tutor is gone is left out";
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
    storeChats({chat("c1", 100, "Trip"), chat("c2", 50, "Older")});
    open();
    tapItem(screen->recentlySectionView->chatsCollectionView, 1);
    settle();
    ChatViewController* chat = pushedChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->conversationId(), "c2");
    EXPECT_TRUE(chat->hidesBottomBarWhenPushed);
    EXPECT_EQ(storedChats().size(), 2u);
}

TEST_F(HomeFixture, TheTutorSectionFollowsTheTutorListAndChipTaps) {
    open();
    TutorSection* section = screen->tutorSectionView;
    int tutorTaps = 0;
    section->selectTutorAction = [&] { ++tutorTaps; };
    ASSERT_TRUE(section->tutorModel.has_value());
    EXPECT_EQ(section->tutorModel->id, "T1");
    EXPECT_EQ(section->tutorCollectionView->selectedItem(), (ui::IndexPath{0, 0}));
    EXPECT_EQ(section->taskCollectionView->height(), 2 * 140 + 10) << "three tasks: two rows";

    tapItem(section->tutorCollectionView, 1);
    settle();
    EXPECT_EQ(tutorTaps, 1);
    EXPECT_EQ(section->tutorModel->id, "T2");
    EXPECT_EQ(section->tutorName->text(), QStringLiteral("\u00C9lodie the chef"));
    EXPECT_EQ(section->taskCollectionView->height(), 140);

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
    section->selectTutor(3);  // a tap for a chip that is gone
    EXPECT_EQ(tutorTaps, 1);
}

TEST_F(HomeFixture, ATutorTaskTapOpensItsConversation) {
    open();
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
        advance(0.2);
        EXPECT_EQ(bar->value(), 0) << "not before 0.3 s";
        advance(0.2);
        EXPECT_EQ(bar->value(), std::min(c.target, bar->maximum()));
    }
}

TEST_F(HomeFixture, TheFirstAppearanceStartsTheAdClockAndAsksForAReviewOnce) {
    struct Case {
        bool homeEnabled;
        int reviews;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.homeEnabled);
        MobileAds::shared().reset();
        ConsentInformation::shared().reset();
        ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::granted);
        int reviews = 0;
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

        const std::int64_t openedAt = Clock::nowSeconds();
        open();
        EXPECT_EQ(defaults.adsConfig().interstitialLastTime, openedAt) << "the interval clock starts";
        EXPECT_FALSE(defaults.isFirstHome());
        advance(0.6);
        EXPECT_EQ(reviews, 0);
        advance(0.2);
        EXPECT_EQ(reviews, c.reviews);
        EXPECT_EQ(defaults.ratingConfig().isFirstHome, !c.homeEnabled);
        advance(2);
        EXPECT_TRUE(MobileAds::shared().loadRequests().empty()) << "no interstitial on the first appearance";

        // The next launch's first appearance asks nothing again.
        HomeScreenProbe::isFirstAppearance() = true;
        open();
        advance(1);
        EXPECT_EQ(reviews, c.reviews);
        ReviewRequester::shared().setUrlOpener(nullptr);
    }
    MobileAds::shared().reset();
    ConsentInformation::shared().reset();
}

TEST_F(HomeFixture, TheMenuButtonOpensTheTutorMenuWhoseRowAsksForTheTutorList) {
    open();
    screen->presentTutorMenu();
    settle();
    auto* popup = qobject_cast<TutorEditPopup*>(screen->presentedViewController());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->preferredContentSize, QSizeF(270, 50));
    EXPECT_EQ(popup->editButton->actionTitleLabel->text(), QStringLiteral("Edit Tutor"));
    screenshot(QStringLiteral("home-tutor-menu"));
    QSignalSpy asked(popup, &TutorEditPopup::editTutorTapped);
    QTest::mouseClick(popup->editButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(asked.count(), 1);
    processEventsFor(ui::NavigationController::transitionMs + 100);
    auto* tutors = qobject_cast<TutorDragViewController*>(navigation->topViewController());
    ASSERT_NE(tutors, nullptr);
    EXPECT_FALSE(tutors->isStartCreate);

    // With its presenter gone, the row only closes the menu.
    auto* orphan = new TutorEditPopup;
    QSignalSpy orphanAsked(orphan, &TutorEditPopup::editTutorTapped);
    orphan->editTapped();
    EXPECT_EQ(orphanAsked.count(), 0);
    delete orphan;
}

TEST_F(HomeFixture, TheHeaderSpeakerFollowsAndTogglesTheStoredMuteFlag) {
    open();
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
    EXPECT_EQ(screen->recentlySectionView->listChat.size(), 3u);
    EXPECT_EQ(screen->mostUsedSectionView->listTask.front().id, "K1");
}
