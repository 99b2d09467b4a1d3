// Loading the stored history: 5,000 and 50,000 messages (100 and 1,000 chats of 50).
// Target: no faster than linear growth, so the larger load costs at most about 10x.

#include "ChatHistoryBench.h"
#include "Services/ChatHistoryStore.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct Figures {
    double open;
    double load;
};

// A stored history of `chats` chats of 50 messages, and the stores opened on it.
struct StoredHistory {
    QTemporaryDir dir;
    std::string path = (dir.path() + "/bench.sqlite3").toStdString();
    std::vector<std::shared_ptr<ChatHistoryStore>> stores;
    explicit StoredHistory(int chats) {
        if (!ChatHistoryStore::open(path).value()->saveChatList(chatbench::history(chats, 50))) std::abort();
    }
    double open() {
        return benchsupport::micros([&] { stores.push_back(ChatHistoryStore::open(path).value()); });
    }
    // Each store reads the file once: the load is not served from a cached snapshot.
    double load(std::size_t i) {
        return benchsupport::micros([&] {
            auto list = stores[i]->readChatList("1");
            if (!list || !list.value()) std::abort();
        });
    }
};

// The small and the large history take turns, so that load falls on both alike.
std::pair<Figures, Figures> medians(int smallChats, int largeChats) {
    StoredHistory small(smallChats), large(largeChats);
    const auto open = benchsupport::medianSideBySide(9, [&] { return small.open(); }, [&] { return large.open(); });
    std::size_t nextSmall = 0, nextLarge = 0;
    const auto load =
        benchsupport::medianSideBySide(9, [&] { return small.load(nextSmall++); }, [&] { return large.load(nextLarge++); });
    return {{open.first, load.first}, {open.second, load.second}};
}

}  // namespace

int main() {
    const auto [small, large] = medians(100, 1000);
    std::printf("open (with the integrity check), 5,000 / 50,000 messages: %.0f / %.0f us  ratio %.2f\n", small.open,
                large.open, large.open / small.open);
    std::printf("load 5,000 messages:   median %.0f us (%.2f us per message)\n", small.load, small.load / 5000);
    std::printf("load 50,000 messages:  median %.0f us (%.2f us per message)  ratio %.2f (linear = 10)\n", large.load,
                large.load / 50000, large.load / small.load);
    return 0;
}
