#pragma once

#include "Foundation/Result.h"
#include "Storage/ObjectStore/Database.h"

// The tables of the chat history and how older files are brought up to version 3.
//
//   chat_list (id)                                  one row per ChatListModel
//   chat      (row, list_id, position, id, created_date, edited_date, title, model_id,
//              tutor_id, task_id)                    ordered within its list by position
//   message   (row, chat_row, position, id, role, content, image)
//                                                    ordered within its chat by position 0..n-1
//
// `row` is the store's own key: chat ids are not unique (new chats take the current second as
// id). Chat positions are reals with gaps, so a chat moves to the front by taking a smaller
// number without renumbering the others.
//
// Older files have the same tables without the fields added since: version 2 lacks
// message.image and chat.task_id; versions 0 and 1 also lack chat.model_id and message.id;
// version 0 stores chat.id and chat.tutor_id as integers.
class ChatHistorySchema {
public:
    static constexpr int currentVersion = 3;

    static objectstore::Schema schema();
    static VoidResult create(objectstore::Database& db);
    static VoidResult migrate(objectstore::Database& db, int oldVersion);
};
