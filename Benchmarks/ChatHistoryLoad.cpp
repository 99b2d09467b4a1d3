// Loading the stored history: 5,000 and 50,000 messages (100 and 1,000 chats of 50).
// Target: no faster than linear growth, so the larger load costs at most about 10x.

#include "ChatHistoryBench.h"
#include "Services/ChatHistoryStore.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Figures {
    double open;
    double load;
};

Figures medians(int chats) {
    QTemporaryDir dir;
    std::string path = (dir.path() + "/bench.sqlite3").toStdString();
    if (!ChatHistoryStore::open(path).value()->saveChatList(chatbench::history(chats, 50))) std::abort();
    std::vector<std::shared_ptr<ChatHistoryStore>> stores;
    double open = chatbench::medianMicros(9, [&](int) { stores.push_back(ChatHistoryStore::open(path).value()); });
    double load = chatbench::medianMicros(9, [&](int i) {
        // Each store reads the file once: the load is not served from a cached snapshot.
        auto list = stores[static_cast<std::size_t>(i)]->readChatList("1");
        if (!list || !list.value()) std::abort();
    });
    return {open, load};
}

}  // namespace

int main() {
    Figures small = medians(100);
    Figures large = medians(1000);
    std::printf("open (with the integrity check), 5,000 / 50,000 messages: %.0f / %.0f us  ratio %.2f\n", small.open,
                large.open, large.open / small.open);
    std::printf("load 5,000 messages:   median %.0f us (%.2f us per message)\n", small.load, small.load / 5000);
    std::printf("load 50,000 messages:  median %.0f us (%.2f us per message)  ratio %.2f (linear = 10)\n", large.load,
                large.load / 50000, large.load / small.load);
    return 0;
}
