#pragma once

#include "ChatModel.h"

#include <memory>
#include <string>
#include <vector>

// The container of every chat; the app uses the one record with id "1".
//
// Sharing: a ChatListModel is published and stored as a ChatListSnapshot, a shared immutable
// value. To change the history, copy the snapshot's model (a vector of pointers), replace the
// changed chat with a new ChatPtr and publish the copy: unchanged chats (and their messages) are
// shared by the old and the new snapshot, so a change costs the size of the changed chat plus one
// pointer per chat, and the history store finds what changed by pointer identity.
struct ChatListModel {
    std::string id;
    std::vector<ChatPtr> chatList;  // never null entries

    // A new list with a fresh upper-case UUID and no chats.
    ChatListModel();
    ChatListModel(std::string id, std::vector<ChatPtr> chatList);

    // Equal ids and equal chats (compared by value).
    bool operator==(const ChatListModel& other) const;
};

using ChatListSnapshot = std::shared_ptr<const ChatListModel>;

inline ChatListSnapshot makeChatList(ChatListModel list) {
    return std::make_shared<const ChatListModel>(std::move(list));
}
