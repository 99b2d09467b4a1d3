// Appending one message to a stored history: with 1 chat and with 1,000 chats of 50 messages.
// Both sizes are measured in alternating batches so that load on the machine hits them alike.
// Measured twice: at the store (copy the list, append, move the chat to the front, write) and
// through the data manager's addMessage (which also sorts and publishes). Target: the large
// history costs at most 2x.

#include "ChatHistoryBench.h"
#include "Foundation/Log.h"
#include "Services/ChatHistoryStore.h"
#include "Services/ModelManagerImpl.h"

#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <functional>

namespace {

constexpr int batches = 40;
constexpr int perBatch = 10;

ChatListSnapshot appended(const ChatListSnapshot& list, std::size_t index, int n) {
    ChatListModel next = *list;
    ChatModel chat = *next.chatList[index];
    chat.messageList = chat.messageList.appending(
        makeMessage(MessageModel("new-" + std::to_string(n), "user", "One more message", std::nullopt)));
    chat.editedDate = 1'800'000'000 + n;
    next.chatList.erase(next.chatList.begin() + static_cast<std::ptrdiff_t>(index));
    next.chatList.insert(next.chatList.begin(), makeChat(std::move(chat)));
    return makeChatList(std::move(next));
}

// One side of the comparison: prepare() runs untimed before each batch, once() is timed.
struct Side {
    std::function<void()> prepare;
    std::function<void(int)> once;
    std::vector<double> times;
};

// Batches of the two sides take turns, and turns at going first; the first two warm up.
void alternate(Side& small, Side& large) {
    for (int b = 0; b < batches + 2; ++b) {
        for (Side* side : b % 2 == 0 ? std::array{&small, &large} : std::array{&large, &small}) {
            side->prepare();
            for (int i = 0; i < perBatch; ++i) {
                auto start = std::chrono::steady_clock::now();
                side->once(b * perBatch + i);
                auto end = std::chrono::steady_clock::now();
                if (b >= 2) side->times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            }
        }
    }
}

struct StoreSide {
    QTemporaryDir dir;
    std::shared_ptr<ChatHistoryStore> store;
    ChatListSnapshot list;
    StoreSide(int chats, int messages) {
        store = ChatHistoryStore::open((dir.path() + "/bench.sqlite3").toStdString()).value();
        list = chatbench::history(chats, messages);
        if (!store->saveChatList(list)) std::abort();
    }
    Side side(bool oldest) {
        return Side{[] {},
                    [this, oldest](int n) {
                        list = appended(list, oldest ? list->chatList.size() - 1 : 0, n);
                        if (!store->saveChatList(list)) std::abort();
                    },
                    {}};
    }
};

// The manager works on the default store, which follows OXU_HOME: each side has its own home
// and reopens its store (untimed) before its batch.
struct ManagerSide {
    QTemporaryDir home;
    std::unique_ptr<ModelManagerImpl> manager;
    explicit ManagerSide(int chats, int messages) {
        enter();
        if (!ChatHistoryStore::openDefault().value()->saveChatList(chatbench::history(chats, messages))) std::abort();
        manager = std::make_unique<ModelManagerImpl>(UserDefaultService::shared());
    }
    void enter() {
        qputenv("OXU_HOME", home.path().toUtf8());
        if (!ChatHistoryStore::openDefault().value()->readChatList(ModelManagerImpl::chatListId)) std::abort();
    }
    Side side(bool oldest) {
        return Side{[this] { enter(); },
                    [this, oldest](int n) {
                        const auto& list = manager->chatListPublisher.value()->chatList;
                        std::string id = oldest ? list.back()->id : list.front()->id;
                        MessageModel message("new-" + std::to_string(n), "user", "One more message", std::nullopt);
                        if (!manager->addMessage(id, message)) std::abort();
                    },
                    {}};
    }
};

void report(const char* what, Side& small, Side& large) {
    double s = benchsupport::median(small.times), l = benchsupport::median(large.times);
    std::printf("%-44s 1 chat %.1f us, 1000 x 50 %.1f us, ratio %.2f (target <= 2)\n", what, s, l, l / s);
}

}  // namespace

int main() {
    oxulog::setSink([](std::string_view) {});  // the manager's launch lines are not figures
    for (bool oldest : {false, true}) {
        StoreSide smallStore(1, 0), largeStore(1000, 50);
        Side small = smallStore.side(false), large = largeStore.side(oldest);
        alternate(small, large);
        report(oldest ? "store, append to the oldest chat:" : "store, append to the newest chat:", small, large);
    }
    for (bool oldest : {false, true}) {
        ManagerSide smallManager(1, 0), largeManager(1000, 50);
        Side small = smallManager.side(false), large = largeManager.side(oldest);
        alternate(small, large);
        report(oldest ? "addMessage to the oldest chat:" : "addMessage to the newest chat:", small, large);
    }
    return 0;
}
