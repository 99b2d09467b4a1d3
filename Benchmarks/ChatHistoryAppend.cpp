// Appending one message to a stored history: with 1 chat and with 1,000 chats of 50 messages.
// The append is what the data manager does: copy the list, append to one chat, move that chat
// to the front and write the new snapshot. Target: the large history costs at most 2x.

#include "ChatHistoryBench.h"
#include "Services/ChatHistoryStore.h"

#include <QTemporaryDir>

#include <cstdio>

namespace {

// Appends to the chat at `index` and moves it to the front, as an edited chat moves.
ChatListSnapshot appended(const ChatListSnapshot& list, std::size_t index, int n) {
    ChatListModel next = *list;
    ChatModel chat = *next.chatList[index];
    chat.messageList.push_back(makeMessage(MessageModel("new-" + std::to_string(n), "user", "One more message", std::nullopt)));
    chat.editedDate = 1'800'000'000 + n;
    next.chatList.erase(next.chatList.begin() + static_cast<std::ptrdiff_t>(index));
    next.chatList.insert(next.chatList.begin(), makeChat(std::move(chat)));
    return makeChatList(std::move(next));
}

double appendMedian(int chats, int messages, bool oldestChat) {
    QTemporaryDir dir;
    auto store = ChatHistoryStore::open((dir.path() + "/bench.sqlite3").toStdString()).value();
    auto list = chatbench::history(chats, messages);
    store->saveChatList(list);
    int n = 0;
    auto once = [&](int) {
        std::size_t index = oldestChat ? list->chatList.size() - 1 : 0;
        list = appended(list, index, n++);
        if (!store->saveChatList(list)) std::abort();
    };
    for (int i = 0; i < 50; ++i) once(i);
    return chatbench::medianMicros(401, once);
}

}  // namespace

int main() {
    double empty = appendMedian(1, 0, false);
    double largeFront = appendMedian(1000, 50, false);
    double largeOldest = appendMedian(1000, 50, true);
    std::printf("append, 1 chat:                          median %.1f us\n", empty);
    std::printf("append, 1000 x 50, to the newest chat:   median %.1f us  ratio %.2f\n", largeFront, largeFront / empty);
    std::printf("append, 1000 x 50, to the oldest chat:   median %.1f us  ratio %.2f (target <= 2)\n", largeOldest,
                largeOldest / empty);
    return 0;
}
