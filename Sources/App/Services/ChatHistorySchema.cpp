#include "ChatHistorySchema.h"

#include "Foundation/Uuid.h"

using objectstore::Database;

namespace {

// Version 0 kept chat ids and tutor ids as integers. A value that is not an integer (a text, or
// nothing at all) cannot be converted; rather than drop the chat, it keeps its text: a text stays
// as it is, a whole real becomes its integer text, and a missing value becomes "".
std::string integerToText(const std::string& c) {
    return "CASE typeof(" + c + ") WHEN 'integer' THEN CAST(" + c + " AS TEXT) WHEN 'null' THEN '' WHEN 'real' THEN " +
          "(CASE WHEN " + c + " = CAST(" + c + " AS INTEGER) THEN CAST(CAST(" + c + " AS INTEGER) AS TEXT) ELSE CAST(" +
          c + " AS TEXT) END) ELSE CAST(" + c + " AS TEXT) END";
}

VoidResult chatIdsToText(Database& db) {
    std::string sql =
        "CREATE TABLE chat_v1 (row INTEGER PRIMARY KEY, list_id TEXT NOT NULL, position REAL NOT NULL, "
        "id TEXT NOT NULL, created_date INTEGER NOT NULL, edited_date INTEGER NOT NULL, title TEXT NOT NULL, "
        "tutor_id TEXT NOT NULL);"
        "INSERT INTO chat_v1 (row, list_id, position, id, created_date, edited_date, title, tutor_id) "
        "SELECT row, list_id, position, ";
    sql += integerToText("id");
    sql += ", created_date, edited_date, title, ";
    sql += integerToText("tutor_id");
    sql += " FROM chat; DROP TABLE chat; ALTER TABLE chat_v1 RENAME TO chat;";
    return db.exec(sql);
}

// Message ids came in version 2. Every migrated message gets its own id: with one shared empty id,
// editing any of them would cut its conversation from the first message on.
VoidResult addModelAndMessageIds(Database& db) {
    if (auto r = db.exec("ALTER TABLE chat ADD COLUMN model_id TEXT NOT NULL DEFAULT '';"
                         "ALTER TABLE message ADD COLUMN id TEXT NOT NULL DEFAULT '';");
        !r) {
        return r;
    }
    auto rows = db.prepare("SELECT row FROM message");
    auto update = db.prepare("UPDATE message SET id = ? WHERE row = ?");
    if (!rows) return rows.error();
    if (!update) return update.error();
    for (;;) {
        auto step = rows.value().step();
        if (!step) return step.error();
        if (!step.value()) break;
        update.value().bind(1, uuid::upper()).bind(2, rows.value().int64(0));
        if (auto r = update.value().run(); !r) return r;
        update.value().reset();
    }
    return Unit{};
}

VoidResult addImageAndTaskId(Database& db) {
    return db.exec(
        "ALTER TABLE message ADD COLUMN image TEXT; UPDATE message SET image = '';"
        "ALTER TABLE chat ADD COLUMN task_id TEXT; UPDATE chat SET task_id = '';");
}

VoidResult createIndexes(Database& db) {
    return db.exec(
        "CREATE INDEX IF NOT EXISTS chat_by_list ON chat (list_id, position);"
        "CREATE INDEX IF NOT EXISTS message_by_chat ON message (chat_row, position);");
}

}  // namespace

objectstore::Schema ChatHistorySchema::schema() {
    objectstore::Schema s;
    s.version = currentVersion;
    s.create = &ChatHistorySchema::create;
    s.migrate = &ChatHistorySchema::migrate;
    // What a launch reads: the list and its chats. The messages (photos among them, most of the
    // file) are read per conversation, and a damaged page there fails that read only.
    s.checkedAtOpen = {"chat_list", "chat"};
    // Every version had these three; a file without them (cut short, or some other SQLite file)
    // is kept aside and a new history starts.
    s.requiredTables = {"chat_list", "chat", "message"};
    return s;
}

VoidResult ChatHistorySchema::create(Database& db) {
    if (auto r = db.exec(
            "CREATE TABLE chat_list (id TEXT PRIMARY KEY NOT NULL);"
            "CREATE TABLE chat (row INTEGER PRIMARY KEY, list_id TEXT NOT NULL, position REAL NOT NULL, "
            "id TEXT NOT NULL, created_date INTEGER NOT NULL, edited_date INTEGER NOT NULL, title TEXT NOT NULL, "
            "model_id TEXT NOT NULL, tutor_id TEXT NOT NULL, task_id TEXT);"
            "CREATE TABLE message (row INTEGER PRIMARY KEY, chat_row INTEGER NOT NULL, position INTEGER NOT NULL, "
            "id TEXT NOT NULL, role TEXT NOT NULL, content TEXT NOT NULL, image TEXT);");
        !r) {
        return r;
    }
    return createIndexes(db);
}

VoidResult ChatHistorySchema::migrate(Database& db, int oldVersion) {
    if (oldVersion < 1) {
        if (auto r = chatIdsToText(db); !r) return r;
    }
    if (oldVersion < 2) {
        if (auto r = addModelAndMessageIds(db); !r) return r;
    }
    if (oldVersion < 3) {
        if (auto r = addImageAndTaskId(db); !r) return r;
    }
    return createIndexes(db);
}
