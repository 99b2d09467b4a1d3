// A first message sent from the AI tab's bar whose conversation is left in the same breath, while
// its access token fails at once: the person's message is kept in its conversation whichever comes
// first, the failure or the screen's end.

#include "HomeFixture.h"
#include "KeyboardInput.h"

#include "Services/UnstoredMessages.h"
#include "Views/Chat/ChatRequestFlow.h"

#include <QTest>
#include <QVariantAnimation>

#include <string>
#include <vector>

namespace {

struct LeavingMoment {
    const char* name;
    bool failsWhileLeaving;  // the token fails while the screen slides away (else once it has gone)
};

void PrintTo(const LeavingMoment& moment, std::ostream* out) { *out << moment.name; }

}  // namespace

class FirstMessageLeftAtOnce : public HomeFixture, public ::testing::WithParamInterface<LeavingMoment> {
protected:
    // Runs or holds the slides of the navigation stack (a pop's way out).
    void holdSlides(bool hold) {
        for (auto* slide : navigation->findChildren<QVariantAnimation*>()) {
            if (hold && slide->state() == QAbstractAnimation::Running) slide->pause();
            if (!hold && slide->state() == QAbstractAnimation::Paused) slide->resume();
        }
    }
};

TEST_P(FirstMessageLeftAtOnce, TheMessageIsInItsConversationOnce) {
    // The stored token is too old, and the token route fails at once.
    UserDefaultService::shared().setAuthenConfig(AuthenConfigModel{"device-1", "old", 0});
    RouteFault refused;
    refused.status = 500;
    backend.setFault("/token", refused);
    // A first message left by an earlier test may still wait for a conversation that never comes.
    const std::size_t flowsBefore = ChatRequestFlow::waitingFlowCount();
    const std::size_t unstoredBefore = UnstoredMessages::count();
    TabbarViewController* tabbar = openTabs();
    ASSERT_NE(screen, nullptr);

    // Return, and Escape as soon as the conversation has slid in.
    QPointer<ChatViewController> chat = sendWithReturn(QStringLiteral("Plan a trip"));
    ASSERT_NE(chat, nullptr) << "the conversation opens";
    const std::string id = chat->conversationId();
    ASSERT_TRUE(waitUntil([&] { return !screen->isVisible(); }));
    keyboard::press(window, Qt::Key_Escape);
    time.runUntilIdle();  // the back button's tap
    ASSERT_EQ(navigation->topViewController(), tabbar) << "the conversation is left";

    if (GetParam().failsWhileLeaving) {
        // The slide away is held while the first open sends and its token fails.
        holdSlides(true);
        advance(0.2);
        ASSERT_TRUE(waitUntil([&] { return !backend.requests("/token").empty() && chat && !chat->isLoading(); }))
            << "the token's failure reached the screen";
        ASSERT_TRUE(chat) << "while it leaves";
        holdSlides(false);
    }
    ASSERT_TRUE(waitUntil([&] { return !chat; })) << "the screen is gone";
    ASSERT_TRUE(waitUntil([&] {
        advance(0.05);
        return ChatRequestFlow::waitingFlowCount() == flowsBefore && UnstoredMessages::count() == unstoredBefore;
    })) << "nothing waits on";

    std::vector<std::string> kept;
    for (const ChatPtr& c : storedChats())
        for (const MessagePtr& message : *c->messageList.load())
            kept.push_back(c->id + " " + message->role + ": " + message->content);
    EXPECT_EQ(kept, std::vector<std::string>{id + " user: Plan a trip"})
        << "in its conversation, once, without a reply";
    EXPECT_EQ(storedChats().size(), 1u) << "no conversation left empty";
    EXPECT_TRUE(backend.requests("/chat").empty());
}

INSTANTIATE_TEST_SUITE_P(Timing, FirstMessageLeftAtOnce,
                         ::testing::Values(LeavingMoment{"fails_while_the_screen_leaves", true},
                                           LeavingMoment{"fails_once_the_screen_went", false}),
                         [](const ::testing::TestParamInfo<LeavingMoment>& info) {
                             return std::string(info.param.name);
                         });
