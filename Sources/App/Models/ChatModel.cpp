/*
 * Builds a chat from its fields, moving the strings and the message list in, and compares two
 * chats field by field.
 */
#include "ChatModel.h"

ChatModel::ChatModel(std::string id, std::int64_t createdDate, std::int64_t editedDate, std::string title,
                     std::string modelID, std::string tutorID, std::optional<std::string> taskID,
                     MessageList messageList)
    : id(std::move(id)),
      createdDate(createdDate),
      editedDate(editedDate),
      title(std::move(title)),
      modelID(std::move(modelID)),
      tutorID(std::move(tutorID)),
      taskID(std::move(taskID)),
      messageList(std::move(messageList)) {}

bool ChatModel::operator==(const ChatModel& other) const {
    // taskID compares presence as well as text, so an absent task and an empty one differ.
    // messageList uses its own equality.
    return id == other.id && createdDate == other.createdDate && editedDate == other.editedDate &&
           title == other.title && modelID == other.modelID && tutorID == other.tutorID && taskID == other.taskID &&
           messageList == other.messageList;
}
