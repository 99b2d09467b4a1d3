// Publishing the chat history to a subscriber: 50,000 messages against 50. Relays carry shared
// snapshots, so the size of the history should not matter. Target: at most 2x.

#include "ChatHistoryBench.h"
#include "Services/ModelManagerImpl.h"

#include "Foundation/Log.h"

#include <QTemporaryDir>

#include <cstdio>

namespace {

// Medians of publishing each list, the two taking turns so that load falls on both alike.
benchsupport::SideBySide publishMedians(ModelManagerImpl& manager, const ChatListSnapshot& small, const ChatListSnapshot& large) {
    std::size_t seen = 0;
    auto sub = manager.chatListPublisher.asObservable().subscribe([&](const ChatListSnapshot& l) { seen += l->chatList.size(); });
    const auto medians = benchsupport::medianMicrosSideBySide(
        2001, [&] { manager.chatListPublisher.accept(small); }, [&] { manager.chatListPublisher.accept(large); });
    sub.dispose();
    if (seen == 0) std::abort();
    return medians;
}

}  // namespace

int main() {
    oxulog::setSink([](std::string_view) {});  // the manager's launch lines are not figures
    QTemporaryDir home;
    qputenv("OXU_HOME", home.path().toUtf8());
    ModelManagerImpl manager(UserDefaultService::shared());
    const auto [small, large] = publishMedians(manager, chatbench::history(1, 50), chatbench::history(1000, 50));
    std::printf("publish 50 messages:      median %.3f us\n", small);
    std::printf("publish 50,000 messages:  median %.3f us  ratio %.2f (target <= 2)\n", large, large / small);
    return 0;
}
