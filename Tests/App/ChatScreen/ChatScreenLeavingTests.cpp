// A conversation left with Back while its question is out: what comes back during the slide away
// shows nothing on the leaving screen, and once it has gone the main tabs take clicks.

#include "ChatScreenFixture.h"

#include "Views/Popup/ErrorPopup.h"
#include "Views/Popup/RatingPopup.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "Widgets/Button.h"

#include <QTest>
#include <QVariantAnimation>

namespace {

// A click on a tab bar item where a person clicks: on whatever shows at its centre.
void clickTab(ui::Window* window, TabbarViewController* tabbar, int index) {
    ui::Button* item = tabbar->tabBar()->itemButton(index);
    const QPoint centre = item->mapTo(window, item->rect().center());
    QWidget* hit = window->childAt(centre);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, centre));
}

}  // namespace

TEST_F(ChatScreenFixture, AnAnswerThatComesDuringTheSlideBackShowsNoPopupAndTheTabsStillTakeClicks) {
    struct Case {
        const char* name;
        bool error;  // else a reply with the rating popup due
    };
    const RouteFault quotaRefusal{
        429, R"({"error":{"message":"You exceeded your current quota.","code":"insufficient_quota"}})"};
    for (const Case& c : {Case{"an error answer", true}, Case{"a reply with the rating popup due", false}}) {
        SCOPED_TRACE(c.name);
        RatingPopupRCModel rating;
        rating.chat.enable = true;
        rating.chat.count = 1;  // the first reply shows it
        RemoteConfigManagerImpl::shared().ratingPublisher.accept(rating);
        UserDefaultService::shared().setRatingConfig(RatingPopConfigModel{});
        lastAPIError.reset();
        storeChat("c1", history(2));

        // The conversation pushed over the main tabs, as a person reaches it.
        auto* tabbar = new TabbarViewController();
        navigation = new ui::NavigationController(tabbar);
        window->show();
        ui::setRootViewController(window, navigation);
        ChatViewController::Dependencies deps;
        deps.speechToTextService = std::make_unique<SpeechToTextService>(std::make_shared<ScriptedSpeechRecognizer>(),
                                                                         std::make_shared<TestMicrophone>());
        screen = new ChatViewController(std::move(deps));
        screen->setConversation("c1");
        navigation->pushViewController(screen, false);
        QApplication::setActiveWindow(window);
        settle();
        advance(0.7);

        backend.clearRequests();
        backend.holdRoute("/chat");
        if (c.error) backend.setFault("/chat", quotaRefusal);
        typeAndSend("Where should we go next?");
        ASSERT_TRUE(waitFor([&] { return backend.requests("/chat").size() == 1; }));

        // Back, with the slide held halfway while the answer comes.
        navigation->popViewController(true);
        auto* slide = navigation->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(slide, nullptr);
        slide->pause();
        backend.releaseRoute("/chat");
        if (c.error) {
            ASSERT_TRUE(waitFor([&] { return lastAPIError.has_value(); }));
        } else {
            ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
            advance(replyDelay + 0.1);
            ASSERT_EQ(storedChat("c1")->messageList.size(), 4u) << "the reply is stored";
        }
        settle();
        ASSERT_FALSE(screen.isNull()) << "still sliding away";
        EXPECT_FALSE(screen->errorPopup.isBuilt() && screen->errorPopup->isVisible())
            << "no error popup on the leaving screen";
        EXPECT_FALSE(screen->ratingPopup->isVisible()) << "no rating popup on the leaving screen";
        EXPECT_EQ(UserDefaultService::shared().ratingConfig().count_chat, 0) << "the rating popup stays due";
        EXPECT_FALSE(tabbar->isDimmed());

        slide->resume();
        ASSERT_TRUE(waitFor([&] { return screen.isNull(); })) << "the conversation screen is gone";
        settle();
        EXPECT_FALSE(tabbar->isDimmed());
        for (int index : {1, 2, 0}) {
            clickTab(window, tabbar, index);
            settle();
            EXPECT_EQ(tabbar->selectedIndex(), index) << "a click on tab " << index;
        }
        backend.clearFaults();
        ui::setRootViewController(window, new ui::ViewController());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
