// The conversation screen with a long history, against a short one (medians, the two taking turns):
// - opening a stored conversation to its first painted frame: 5,000 messages cost at most 3x 50;
// - scrolling through 5,000 messages builds only the rows that show (cells are reused);
// - sending a message (stored, table reloaded and scrolled) with 5,000 shown costs at most 2x 50.
// Delays run on a virtual clock: what is measured is the screen's own work, never a wait.

#include "ChatScreenProbe.h"
#include "BenchSupport.h"
#include "ScreenBenchSupport.h"

#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Chat/ChatViewController.h"
#include "Views/Components/InputChatView.h"

#include "Widgets/TableView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Shown = benchsupport::ShownScreen<ChatViewController>;

benchsupport::VirtualTime* time_ = nullptr;

constexpr const char* shortChat = "short";  // 50 messages
constexpr const char* longChat = "long";    // 5,000 messages

ChatPtr benchChat(const std::string& id, int count) {
    std::vector<MessagePtr> messages;
    messages.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const bool user = i % 2 == 0;
        messages.push_back(makeMessage(MessageModel(
            "m" + std::to_string(i), user ? "user" : "assistant",
            user ? "Message " + std::to_string(i)
                 : "Reply " + std::to_string(i) + ": a longer answer that wraps onto a second and a third line of the bubble",
            std::nullopt)));
    }
    return makeChat(ChatModel(id, 1, 1, "Bench", "v1", "", std::nullopt, std::move(messages)));
}

// Both conversations in the one chat list, so that the short and the long one can take turns.
void storeChats() {
    auto& manager = ModelManagerImpl::shared();
    const auto written = writeChatStore([&](ChatHistoryStore::Transaction& transaction) {
        return manager.saveChatList(transaction,
                                    makeChatList(ChatListModel("1", {benchChat(shortChat, 50), benchChat(longChat, 5000)})));
    });
    if (!written) std::abort();
}

Shown openScreen(const std::string& id) {
    ChatViewController::Dependencies deps;
    deps.speechToTextService = benchsupport::speechThatHearsNothing();
    auto* screen = new ChatViewController(std::move(deps));
    screen->setConversation(id);
    Shown shown(screen, *time_);
    time_->advance(shown.window, 0.25);  // the delayed reload and scroll of the list
    shown.window->grab();                // the first painted frame
    return shown;
}

// One send (stored, table reloaded and scrolled), in microseconds. The first send after opening
// is not counted: it does the screen's one-time work.
double sendMicros(const std::string& id) {
    Shown opened = openScreen(id);
    time_->advance(opened.window, 1);
    auto send = [&] {
        opened.screen->inputChatView->inputTextView->setText(QStringLiteral("One more question"));
        ChatScreenProbe::sendButtonState() = SendButtonState::send;
        opened.screen->sendButtonTapped();
        time_->settle(opened.window);
        time_->advance(opened.window, 0.25);  // reset bar, reload, scroll
        opened.window->grab();
    };
    send();
    const double micros = benchsupport::micros(send);
    opened.close();
    return micros;
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::ScreenBenchApp app(argc, argv);
    time_ = &app.time;

    // A fresh token with no reachable backend: a send stores the message and its request fails
    // quietly later; the measured part is the store, the reload and the scroll.
    UserDefaultService::shared().setAuthenConfig(AuthenConfigModel{"bench", "token", std::int64_t(app.time.clock->now())});
    UserDefaultService::shared().setIsOnHaptic(false);
    app.time.startConfiguration();

    // Each pair of figures is taken with the two sides taking turns, so that load falls on both alike.
    storeChats();
    const auto [open50, open5000] = benchsupport::medianSideBySide(
        7, [] { return benchsupport::openingMicros([] { return openScreen(shortChat); }); },
        [] { return benchsupport::openingMicros([] { return openScreen(longChat); }); });
    std::printf("open to first frame, 50 / 5,000 messages: median %.0f / %.0f us  ratio %.2f (target <= 3)\n", open50,
                open5000, open5000 / open50);

    Shown opened = openScreen(longChat);
    ui::TableView* table = opened.screen->chatTableView;
    int mostVisible = 0;
    for (double y = 0; y < table->contentHeight(); y += 600) {
        table->setContentOffset(y);
        QCoreApplication::processEvents();
        mostVisible = std::max(mostVisible, table->visibleCellCount());
    }
    std::printf("scroll through 5,000 messages: %d cells built, at most %d visible at once\n", table->builtCellCount(),
                mostVisible);
    opened.close();

    const auto [send50, send5000] =
        benchsupport::medianSideBySide(7, [] { return sendMicros(shortChat); }, [] { return sendMicros(longChat); });
    std::printf("send a message, 50 / 5,000 shown: median %.0f / %.0f us  ratio %.2f (target <= 2)\n", send50, send5000,
                send5000 / send50);
    return 0;
}
