// A task's conversation opened from the home tab is ready for the keys: what is typed lands in
// its bar, also after the interstitial ad that comes up over it has been closed.

#include "HomeFixture.h"
#include "KeyboardInput.h"

#include "Ads/AdOverlayView.h"
#include "Ads/MobileAds.h"
#include "Consent/ConsentInformation.h"
#include "Views/Cell/RecentlySection.h"

#include <QTest>

namespace {
// One entry of the task history for the given tutor and task; the other two fields are fixed, so
// only the ids tell entries apart.
UsageHistoryTaskModel used(std::string tutorId, std::string taskId) { return UsageHistoryTaskModel{std::move(tutorId), std::move(taskId), 200, 1}; }

void tapItem(ui::CollectionView* collection, int row) {
    // The item's frame is in content coordinates; taking away the content offset gives the
    // viewport point, so an item centred at y 300 with the list scrolled by 100 is clicked at y
    // 200.
    const QPointF inContent = collection->frameForItem({0, row}).center();
    QTest::mouseClick(collection->viewport(), Qt::LeftButton, {}, (inContent - collection->contentOffset()).toPoint());
}
}  // namespace

TEST_F(HomeFixture, ATaskConversationOpensWithTheKeysInItsBarAlsoAfterTheAdOverIt) {
    // The ad and consent services are shared between tests, so they start empty here and consent
    // is granted before the home tab opens.
    MobileAds::shared().reset();
    ConsentInformation::shared().reset();
    ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::granted);
    ModelManagerImpl::shared().historyTaskPublisher.accept({used("T1", "K2")});
    open();
    // The last ad long ago (the home tab's first appearance starts the interval clock).
    UserDefaultService::shared().setAdsConfig(AdsModel{});
    auto* homeBar = barView()->inputTextView.get();
    // The home tab's bar holds the focus first, so the test shows that the focus moves on to the
    // conversation's bar and does not stay behind.
    homeBar->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return homeBar->hasFocus(); }, 2000));
    tapItem(screen->recentlySectionView->tasksCollectionView, 0);
    settle();
    ChatViewController* chat = pushedChat();
    ASSERT_NE(chat, nullptr);
    // Each check moves the clock 0.2 s, for up to 10 s of waiting: the push must have finished and
    // the task's conversation must be stored with a message.
    ASSERT_TRUE(waitUntil(
        [&] {
            advance(0.2);
            return !navigation->isTransitioning() && !storedChats().empty() && !storedChats().front()->messageList.empty();
        },
        10000));
    auto* chatBar = chat->inputChatView->inputTextView.get();
    ASSERT_TRUE(waitUntil(
        [&] {
            advance(0.2);
            return window->findChild<AdOverlayView*>() != nullptr;
        },
        10000))
        << "an interstitial comes up over the conversation";
    QPointer<AdOverlayView> ad = window->findChild<AdOverlayView*>();
    // While the ad is up, keys must not reach the conversation's bar.
    keyboard::type(window, QStringLiteral("xy"));
    EXPECT_TRUE(chatBar->text().isEmpty()) << "nothing typed lands under the ad";
    keyboard::press(window, Qt::Key_Escape);
    advance(0.5);
    EXPECT_TRUE(!ad || ad->isHidden()) << "Escape closes the ad";
    // Once the ad has closed, the focus goes back to the conversation's bar, not to the home bar
    // that held it before.
    EXPECT_EQ(window->focusWidget(), chatBar);
    keyboard::type(window, QStringLiteral("thanks"));
    EXPECT_EQ(chatBar->text(), QStringLiteral("thanks"));
    EXPECT_TRUE(homeBar->text().isEmpty());
    // The shared ad and consent state is cleared for the next test; a failed ASSERT above returns
    // before reaching this.
    MobileAds::shared().reset();
    ConsentInformation::shared().reset();
}
