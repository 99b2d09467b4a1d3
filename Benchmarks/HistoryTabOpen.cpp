// The Chat tab with a long history, against a short one (medians, the two taking turns):
// - opening the tab to its first painted frame: 5,000 conversations cost at most 3x 50;
// - scrolling from top to bottom builds no more cards than fit on two screens;
// - re-rendering after one conversation changed costs at most 2x the 50 case.
// Delays run on a virtual clock: what is measured is the screen's own work, never a wait.

#include "BenchSupport.h"
#include "ScreenBenchSupport.h"

#include "Services/ModelManagerImpl.h"
#include "Views/Components/HistorySection.h"
#include "Views/TabChat/TabChatViewController.h"

#include "Widgets/TableView.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Shown = benchsupport::ShownScreen<TabChatViewController>;

benchsupport::VirtualTime* time_ = nullptr;

// A history of `count` conversations spread over the last 60 days, newest first.
ChatListSnapshot history(int count) {
    const std::int64_t now = Clock::nowSeconds();
    std::vector<ChatPtr> chats;
    chats.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::int64_t edited = now - std::int64_t(i) * 60 * 24 * 60 * 60 / std::max(count, 1);
        std::vector<MessagePtr> messages{makeMessage(MessageModel(
            "m" + std::to_string(i), "assistant", "Reply " + std::to_string(i) + ": a line that is long enough to be cut short", std::nullopt))};
        chats.push_back(makeChat(ChatModel(std::to_string(i), edited, edited, "Conversation " + std::to_string(i), "v1",
                                           i % 5 == 0 ? "tutor" : "", std::nullopt, std::move(messages))));
    }
    return makeChatList(ChatListModel("1", std::move(chats)));
}

void storeHistory(int count) {
    auto& manager = ModelManagerImpl::shared();
    const auto written = writeChatStore(
        [&](ChatHistoryStore::Transaction& transaction) { return manager.saveChatList(transaction, history(count)); });
    if (!written) std::abort();
    time_->settle(nullptr);
}

Shown openTab() {
    Shown shown(new TabChatViewController(), *time_);
    shown.window->grab();  // the first painted frame
    return shown;
}

// Each figure below is one run over a history stored just before (the storing and the closing are
// not measured); the small and the large history take turns, so that load falls on both alike.
double openMicros(int count) {
    storeHistory(count);
    return benchsupport::openingMicros(openTab);
}

// One conversation renamed (moved to the top) and published; the tab regroups and redraws. The
// first change after opening is not counted: it does the tab's one-time work.
double changeMicros(int count) {
    storeHistory(count);
    Shown opened = openTab();
    auto& manager = ModelManagerImpl::shared();
    int round = 0;
    auto change = [&] {
        const ChatListSnapshot list = manager.chatListPublisher.value();
        ChatListModel changed = *list;
        ChatModel moved = *changed.chatList[std::size_t(changed.chatList.size() / 2)];
        moved.title = "Renamed " + std::to_string(++round);
        moved.editedDate = Clock::nowSeconds();
        changed.chatList.erase(changed.chatList.begin() + std::ptrdiff_t(changed.chatList.size() / 2));
        changed.chatList.insert(changed.chatList.begin(), makeChat(std::move(moved)));
        manager.chatListPublisher.accept(makeChatList(std::move(changed)));
        time_->settle(opened.window);
        opened.window->grab();
    };
    change();
    const double micros = benchsupport::micros(change);
    opened.close();
    return micros;
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::ScreenBenchApp app(argc, argv);
    time_ = &app.time;
    app.time.startConfiguration();

    const auto [open50, open5000] = benchsupport::medianSideBySide(9, [] { return openMicros(50); }, [] { return openMicros(5000); });
    std::printf("open the Chat tab to its first frame, 50 / 5,000 conversations: median %.0f / %.0f us  ratio %.2f (target <= 3)\n",
                open50, open5000, open5000 / open50);

    storeHistory(5000);
    Shown opened = openTab();
    ui::TableView* table = opened.screen->historyTableView;
    const double viewport = table->viewport()->height();
    for (double y = 0; y < table->contentHeight(); y += viewport / 2) {
        table->setContentOffset(y);
        QCoreApplication::processEvents();
    }
    // Cards and group titles are both rows; two screens hold this many of the shortest row.
    const double rowHeight = HistorySection::cardHeight + HistorySection::cardsBottom;
    const double twoScreens = std::ceil(2 * viewport / rowHeight) + 4;
    std::printf("scroll 5,000 conversations top to bottom: %d rows built, two screens hold %.0f  ratio %.2f (target <= 1)\n",
                table->builtCellCount(), twoScreens, table->builtCellCount() / twoScreens);
    opened.close();

    const auto [change50, change5000] =
        benchsupport::medianSideBySide(15, [] { return changeMicros(50); }, [] { return changeMicros(5000); });
    std::printf("re-render after one conversation changed, 50 / 5,000: median %.0f / %.0f us  ratio %.2f (target <= 2)\n",
                change50, change5000, change5000 / change50);
    return 0;
}
