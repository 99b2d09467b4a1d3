/*
 * Builds chat lists and compares them by id and by chat contents.
 */
#include "ChatListModel.h"

#include "Foundation/Uuid.h"

#include <algorithm>

ChatListModel::ChatListModel() : id(uuid::upper()) {}

ChatListModel::ChatListModel(std::string id, std::vector<ChatPtr> chatList)
    : id(std::move(id)), chatList(std::move(chatList)) {}

bool ChatListModel::operator==(const ChatListModel& other) const {
    // When both entries are the same pointer, the value comparison is skipped. Lists of different
    // lengths are unequal.
    return id == other.id &&
           std::equal(chatList.begin(), chatList.end(), other.chatList.begin(), other.chatList.end(),
                      [](const ChatPtr& a, const ChatPtr& b) { return a == b || *a == *b; });
}
