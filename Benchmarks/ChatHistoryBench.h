/*
 * Builds chat-list snapshots of a chosen size and times callables that are told their round
 * number. Chats are made in order with falling edit dates, so the built list runs from the newest
 * chat to the oldest.
 */
#pragma once

// Shared helpers of the chat-history benchmarks: histories of a given size and medians.

#include "BenchSupport.h"
#include "Models/ChatListModel.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace chatbench {

inline ChatListSnapshot history(int chats, int messagesPerChat) {
    ChatListModel list("1", {});
    for (int c = 0; c < chats; ++c) {
        // Chat c gets id 1700000000+c and edit date 1700000000-c, so chat 0 is the newest.
        ChatModel chat(std::to_string(1'700'000'000 + c), 1'700'000'000, 1'700'000'000 - c, "Chat " + std::to_string(c),
                       "gpt-4o", "", std::nullopt, {});
        MessageVector messages;
        for (int m = 0; m < messagesPerChat; ++m) {
            // Message ids read "chat-message", e.g. "3-7"; even indices are the user's.
            messages.push_back(makeMessage(MessageModel(std::to_string(c) + "-" + std::to_string(m),
                                                                m % 2 ? "assistant" : "user",
                                                                "A message of ordinary length, about one sentence or two "
                                                                "long, number " + std::to_string(m) + ".",
                                                                std::nullopt)));
        }
        chat.messageList = MessageList(std::move(messages));
        list.chatList.push_back(makeChat(std::move(chat)));
    }
    return makeChatList(std::move(list));
}

template <class F>
double medianMicros(int rounds, F&& once) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        // Unlike benchsupport::medianMicros, the callable gets the round index, so each round can
        // use new ids.
        once(i);
        auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    // With zero rounds this returns 0.
    return benchsupport::median(std::move(times));
}

}  // namespace chatbench
