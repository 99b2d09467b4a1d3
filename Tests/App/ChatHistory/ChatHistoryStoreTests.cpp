/*
 * These tests check ChatHistoryStore, which saves chat lists to a SQLite file and reads them back
 * as snapshots. Most of them write through one store and check through readBack, a second store
 * opened on the same file, so the writer's in-memory copy cannot hide what was stored. They cover
 * absent versus empty fields on a round trip, how many rows each kind of edit costs as counted by
 * total_changes(), rollback of a failed transaction, migration of older layouts to version 3, and
 * what opening does with a file that holds no usable history: start in place, keep it aside under
 * a ".corrupt-" name, or refuse it as newer. Old and odd files are made with objectstore's
 * Database or plain sqlite3.
 */
#include "Services/ChatHistorySchema.h"
#include "Services/ChatHistoryStore.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include <sqlite3.h>

using objectstore::Database;

namespace {

// Role is always "user"; an image left out stays nullopt, which the round-trip test keeps apart
// from "".
MessagePtr message(std::string id, std::string content, std::optional<std::string> image = std::nullopt) {
    return makeMessage(MessageModel(std::move(id), "user", std::move(content), std::move(image)));
}

ChatPtr chat(std::string id, std::int64_t edited, std::vector<MessagePtr> messages = {},
             std::optional<std::string> taskID = std::nullopt) {
    return makeChat(ChatModel(id, 100, edited, "title " + id, "gpt", "", std::move(taskID), std::move(messages)));
}

// A failed open is a non-fatal expectation and returns null, so callers check the pointer before
// using it.
std::shared_ptr<ChatHistoryStore> openStore(const std::string& path = ChatHistoryStore::defaultPath()) {
    auto store = ChatHistoryStore::open(path);
    EXPECT_TRUE(store.ok()) << (store.ok() ? "" : store.error().message);
    return store.ok() ? store.value() : nullptr;
}

// What a fresh store reads from the file: the cache of the writing store plays no part.
ChatListSnapshot readBack(const std::string& id = "1") {
    auto store = openStore();
    // Null for a list that was never saved or a failed read.
    auto list = store->readChatList(id);
    EXPECT_TRUE(list.ok());
    return list.ok() && list.value() ? *list.value() : nullptr;
}

// total_changes() counts the rows this connection has inserted, updated or deleted since it
// opened, so the difference across one save is the rows that save touched.
std::int64_t totalChanges(ChatHistoryStore& store) {
    auto s = store.db().prepare("SELECT total_changes()");
    EXPECT_TRUE(s.value().step());
    return s.value().int64(0);
}

}  // namespace

// The list covers each case of the optional fields: image absent, empty and set; task id empty,
// set and absent. Record "2" is never saved, so reading it gives success with no value.
TEST(ChatHistoryStore, RecordsRoundTripWithAbsentAndEmptyKeptApart) {
    auto list = makeChatList(ChatListModel(
        "1", {chat("a", 5, {message("m1", "no picture"), message("m2", "empty", ""), message("m3", "pic", "iVBOR")}),
              chat("b", 4, {}, std::string()), chat("c", 3, {}, std::string("task-7")), chat("d", 2)}));
    auto store = openStore();
    ASSERT_TRUE(store->saveChatList(list).ok());
    auto back = readBack();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *list);
    // Beyond whole-snapshot equality, these pin the absent-versus-empty split field by field.
    EXPECT_FALSE(back->chatList[0]->messageList.at(0)->image.has_value());
    EXPECT_EQ(back->chatList[0]->messageList.at(1)->image, std::optional<std::string>(""));
    EXPECT_EQ(back->chatList[1]->taskID, std::optional<std::string>(""));
    EXPECT_FALSE(back->chatList[3]->taskID.has_value());

    EXPECT_FALSE(store->readChatList("2").value().has_value()) << "a missing record reads as nothing";
}

// Seven chats, the last reusing the id "c0" of the first, so a round trip must keep two chats with
// the same id apart.
TEST(ChatHistoryStore, EveryKindOfChangeIsStoredExactlyAndCostsOnlyWhatChanged) {
    auto store = openStore();
    std::vector<ChatPtr> chats;
    for (int i = 0; i < 6; ++i) {
        chats.push_back(chat("c" + std::to_string(i), 100 - i, {message("m" + std::to_string(i), "hello")}));
    }
    chats.push_back(chat("c0", 1, {message("twin", "same id as the first chat")}));
    auto current = makeChatList(ChatListModel("1", chats));
    ASSERT_TRUE(store->saveChatList(current).ok());

    // Copies the list, edits one chat, removes it and puts it back at the front or at its old
    // index, returning a new snapshot so the one before stays as it was.
    auto withChat = [](const ChatListSnapshot& list, std::size_t index, auto change, bool toFront) {
        ChatListModel next = *list;
        ChatModel edited = *next.chatList[index];
        change(edited);
        next.chatList.erase(next.chatList.begin() + static_cast<std::ptrdiff_t>(index));
        next.chatList.insert(toFront ? next.chatList.begin() : next.chatList.begin() + static_cast<std::ptrdiff_t>(index),
                             makeChat(std::move(edited)));
        return makeChatList(std::move(next));
    };
    struct Step {
        std::string name;
        std::function<ChatListSnapshot(const ChatListSnapshot&)> make;
        // An upper bound on the rows one save may touch: 0 for an unchanged list, and the
        // reversal's 100 lets every chat be renumbered.
        std::int64_t maxRowChanges;
    };
    // Steps build on each other: step two's index 0 is the chat step one moved to the front, by
    // then holding two messages.
    std::vector<Step> steps = {
        {"append to the last chat, moving it to the front",
         [&](auto l) { return withChat(l, 6, [](ChatModel& c) { c.messageList = c.messageList.appending(message("n1", "more")); }, true); },
         2},
        {"edit the first of two messages cuts the rest",
         [&](auto l) {
             return withChat(l, 0, [](ChatModel& c) { c.messageList = {message("n1-edited", "changed")}; }, false);
         },
         4},
        {"rename the middle chat", [&](auto l) { return withChat(l, 3, [](ChatModel& c) { c.title = "renamed"; }, true); }, 1},
        {"delete a chat",
         [](auto l) {
             ChatListModel next = *l;
             next.chatList.erase(next.chatList.begin() + 2);
             return makeChatList(std::move(next));
         },
         2},
        {"add a new chat at the front",
         [](auto l) {
             ChatListModel next = *l;
             next.chatList.insert(next.chatList.begin(), chat("new", 500, {message("x", "hi"), message("y", "there")}));
             return makeChatList(std::move(next));
         },
         3},
        {"same list again", [](auto l) { return makeChatList(ChatListModel(*l)); }, 0},
        {"reverse every chat", [](auto l) {
             ChatListModel next = *l;
             std::reverse(next.chatList.begin(), next.chatList.end());
             return makeChatList(std::move(next));
         }, 100},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        auto next = step.make(current);
        auto before = totalChanges(*store);
        ASSERT_TRUE(store->saveChatList(next).ok());
        // Only the rows changed by this save count, not those of earlier steps.
        EXPECT_LE(totalChanges(*store) - before, step.maxRowChanges);
        // A fresh reader checks each step against the file, not the writer's cache.
        auto back = readBack();
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, *next);
        current = next;
    }

    // Moving chats to the front again and again keeps finding room without renumbering them all.
    for (int k = 0; k < 300; ++k) {
        // Exactly one changed row per save shows that no other chat's row was rewritten to make
        // room at the front, even after 300 moves.
        current = withChat(current, current->chatList.size() - 1, [k](ChatModel& c) { c.editedDate = 1000 + k; }, true);
        auto before = totalChanges(*store);
        ASSERT_TRUE(store->saveChatList(current).ok());
        EXPECT_EQ(totalChanges(*store) - before, 1);
    }
    EXPECT_EQ(*readBack(), *current);
}

TEST(ChatHistoryStore, FailedCommitChangesNothingAndTheNextWriteIsComplete) {
    auto store = openStore();
    auto first = makeChatList(ChatListModel("1", {chat("a", 1, {message("m1", "one")})}));
    ASSERT_TRUE(store->saveChatList(first).ok());

    // The trigger aborts every insert into the message table, so saving a list with a new message
    // fails inside the transaction.
    ASSERT_TRUE(store->db().exec("CREATE TRIGGER refuse BEFORE INSERT ON message "
                                 "BEGIN SELECT RAISE(ABORT, 'database is broken'); END").ok());
    ChatModel grown = *first->chatList[0];
    grown.messageList = grown.messageList.appending(message("m2", "two"));
    auto second = makeChatList(ChatListModel("1", {makeChat(grown)}));
    bool ranAfterCommit = false;
    // write runs the closure in one transaction; the callback registered with afterCommit must not
    // run when the commit fails.
    auto failed = store->write([&](ChatHistoryStore::Transaction& t) {
        t.afterCommit([&] { ranAfterCommit = true; });
        return t.saveChatList(second);
    });
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().message.find("database is broken"), std::string::npos);
    EXPECT_FALSE(ranAfterCommit);
    EXPECT_EQ(*readBack(), *first);
    // The store's own read must give back first, so the failed write left its in-memory state at
    // the last commit too.
    EXPECT_EQ(store->readChatList("1").value().value(), first) << "the store still holds what the file holds";

    ASSERT_TRUE(store->db().exec("DROP TRIGGER refuse").ok());
    ChatModel grownMore = grown;
    grownMore.messageList = grownMore.messageList.appending(message("m3", "three"));
    auto third = makeChatList(ChatListModel("1", {makeChat(grownMore)}));
    ASSERT_TRUE(store->saveChatList(third).ok());
    EXPECT_EQ(*readBack(), *third) << "the message of the failed write is stored too";
}

// The first call makes the record and answers true; once the record exists it answers false and
// leaves the saved chat in place.
TEST(ChatHistoryStore, CreatesTheListRecordOnlyWhenAbsent) {
    auto store = openStore();
    EXPECT_TRUE(store->createChatListIfAbsent("1").value());
    ASSERT_TRUE(store->saveChatList(makeChatList(ChatListModel("1", {chat("a", 1)}))).ok());
    EXPECT_FALSE(store->createChatListIfAbsent("1").value());
    EXPECT_EQ(readBack()->chatList.size(), 1u);
}

// Text that is no database sits at the default path; opening still succeeds, reports a copy whose
// name holds ".corrupt-", and starts with no list.
TEST(ChatHistoryStore, UnreadableFileIsKeptAsideAndReported) {
    auto path = ChatHistoryStore::defaultPath();
    {
        std::ofstream(path) << "garbage, not a database";
    }
    auto store = ChatHistoryStore::openDefault();
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE(store.value()->setAside().has_value());
    EXPECT_NE(store.value()->setAside()->message.find(".corrupt-"), std::string::npos);
    EXPECT_FALSE(store.value()->readChatList("1").value().has_value());
}

// Old files, written as the earlier versions laid out their tables.
namespace {

// SQL for earlier layouts: version 0 has an untyped chat id and a nullable tutor id, 1 makes both
// text, and any other version gets the layout that adds model_id and message ids.
const char* oldLayout(int version) {
    switch (version) {
    case 0:
        return "CREATE TABLE chat_list (id TEXT PRIMARY KEY NOT NULL);"
               "CREATE TABLE chat (row INTEGER PRIMARY KEY, list_id TEXT NOT NULL, position REAL NOT NULL, id INTEGER,"
               " created_date INTEGER NOT NULL, edited_date INTEGER NOT NULL, title TEXT NOT NULL, tutor_id INTEGER);"
               "CREATE TABLE message (row INTEGER PRIMARY KEY, chat_row INTEGER NOT NULL, position INTEGER NOT NULL,"
               " role TEXT NOT NULL, content TEXT NOT NULL);";
    case 1:
        return "CREATE TABLE chat_list (id TEXT PRIMARY KEY NOT NULL);"
               "CREATE TABLE chat (row INTEGER PRIMARY KEY, list_id TEXT NOT NULL, position REAL NOT NULL,"
               " id TEXT NOT NULL, created_date INTEGER NOT NULL, edited_date INTEGER NOT NULL, title TEXT NOT NULL,"
               " tutor_id TEXT NOT NULL);"
               "CREATE TABLE message (row INTEGER PRIMARY KEY, chat_row INTEGER NOT NULL, position INTEGER NOT NULL,"
               " role TEXT NOT NULL, content TEXT NOT NULL);";
    default:
        return "CREATE TABLE chat_list (id TEXT PRIMARY KEY NOT NULL);"
               "CREATE TABLE chat (row INTEGER PRIMARY KEY, list_id TEXT NOT NULL, position REAL NOT NULL,"
               " id TEXT NOT NULL, created_date INTEGER NOT NULL, edited_date INTEGER NOT NULL, title TEXT NOT NULL,"
               " model_id TEXT NOT NULL, tutor_id TEXT NOT NULL);"
               "CREATE TABLE message (row INTEGER PRIMARY KEY, chat_row INTEGER NOT NULL, position INTEGER NOT NULL,"
               " id TEXT NOT NULL, role TEXT NOT NULL, content TEXT NOT NULL);";
    }
}

// Opens the file through objectstore at the given user version with a create step running the old
// layout; for version 0 the tables are made with a direct exec after opening. Then list "1" and
// the case's rows go in.
void writeOldFile(int version, const std::string& rows) {
    objectstore::Schema schema;
    schema.version = version;
    schema.create = [version](Database& db) { return db.exec(oldLayout(version)); };
    auto db = Database::open(ChatHistoryStore::defaultPath(), schema);
    ASSERT_TRUE(db.ok()) << db.error().message;
    if (version == 0) {
        ASSERT_TRUE(db.value()->exec(oldLayout(0)).ok());
    }
    auto filled = db.value()->exec("INSERT INTO chat_list VALUES ('1');" + rows);
    ASSERT_TRUE(filled.ok()) << filled.error().message;
}

}  // namespace

// Version 0 mixes id types, so integer 17, text "abc" and real 18.0 must come out as "17", "abc"
// and "18", and a NULL tutor id as "". Layouts with no model id give "", and only version 2 brings
// message ids to keep.
TEST(ChatHistoryStore, OlderFilesAreMigratedToVersionThree) {
    struct Case {
        int version;
        std::string rows;
        std::vector<std::string> chatIds, tutorIds, modelIds;
        bool keepsMessageIds;
    };
    std::vector<Case> cases = {
        {0,
         "INSERT INTO chat VALUES (1, '1', 1, 17, 10, 20, 'seventeen', 4);"
         "INSERT INTO chat VALUES (2, '1', 2, 'abc', 10, 19, 'text id', NULL);"
         "INSERT INTO chat VALUES (3, '1', 3, 18.0, 10, 18, 'real id', 'x7');"
         "INSERT INTO message VALUES (1, 1, 0, 'user', 'hi'), (2, 1, 1, 'assistant', 'hello'),"
         " (3, 2, 0, 'user', 'kept');",
         {"17", "abc", "18"}, {"4", "", "x7"}, {"", "", ""}, false},
        {1,
         "INSERT INTO chat VALUES (1, '1', 1, '1700000000', 10, 20, 't', '4');"
         "INSERT INTO message VALUES (1, 1, 0, 'user', 'hi'), (2, 1, 1, 'assistant', 'hello');",
         {"1700000000"}, {"4"}, {""}, false},
        {2,
         "INSERT INTO chat VALUES (1, '1', 1, '1700000000', 10, 20, 't', 'gpt-4o', '4');"
         "INSERT INTO message VALUES (1, 1, 0, 'M-1', 'user', 'hi'), (2, 1, 1, 'M-2', 'assistant', 'hello');",
         {"1700000000"}, {"4"}, {"gpt-4o"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Each case starts with no file at the path.
        std::filesystem::remove(ChatHistoryStore::defaultPath());
        writeOldFile(c.version, c.rows);
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->db().userVersion().value(), 3);
        auto list = store->readChatList("1").value().value();
        ASSERT_EQ(list->chatList.size(), c.chatIds.size());
        std::set<std::string> messageIds;
        std::size_t messageCount = 0;
        for (std::size_t i = 0; i < c.chatIds.size(); ++i) {
            const ChatModel& migrated = *list->chatList[i];
            EXPECT_EQ(migrated.id, c.chatIds[i]);
            EXPECT_EQ(migrated.tutorID, c.tutorIds[i]);
            EXPECT_EQ(migrated.modelID, c.modelIds[i]);
            EXPECT_EQ(migrated.taskID, std::optional<std::string>("")) << "present and empty";
            const MessageListPtr messages = migrated.messageList.load();
            for (const auto& m : *messages) {
                EXPECT_EQ(m->image, std::optional<std::string>(""));
                EXPECT_FALSE(m->id.empty()) << "each migrated message gets an id of its own";
                messageIds.insert(m->id);
                ++messageCount;
            }
        }
        // Equal counts mean no two migrated messages in the list share an id.
        EXPECT_EQ(messageIds.size(), messageCount);
        EXPECT_EQ(list->chatList[0]->messageList.at(1)->content, "hello");
        if (c.keepsMessageIds) {
            EXPECT_EQ(list->chatList[0]->messageList.at(0)->id, "M-1");
        }

        // A migrated file takes new writes like any other.
        ChatListModel next = *list;
        ChatModel grown = *next.chatList[0];
        grown.messageList = grown.messageList.appending(message("new", "after migration"));
        next.chatList[0] = makeChat(grown);
        auto snapshot = makeChatList(std::move(next));
        ASSERT_TRUE(store->saveChatList(snapshot).ok());
        // Closes this store before readBack opens its own on the same file.
        store.reset();
        EXPECT_EQ(*readBack(), *snapshot);
    }
}

// A task id left absent by the current store stays absent, unlike migrated rows, where it becomes
// "".
TEST(ChatHistoryStore, CurrentFileIsOpenedUnchanged) {
    auto list = makeChatList(ChatListModel("1", {chat("a", 1, {message("m1", "x")}, std::nullopt)}));
    ASSERT_TRUE(openStore()->saveChatList(list).ok());
    EXPECT_EQ(*readBack(), *list);
    EXPECT_FALSE(readBack()->chatList[0]->taskID.has_value());
}

namespace {

// A file made by plain SQLite (rollback journal, so all of it is in the one file).
void writeSqliteFile(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // The error text is copied before sqlite3_free, and the handle is closed before the assertion
    // so a failure does not leave it open.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    const std::string why = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes, with no newline translation.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file's companions as they stand: for each of the file, its -wal and its -shm that exists, its
// bytes (or that it is a folder).
std::map<std::string, std::string> withCompanions(const std::string& path) {
    // Comparing two such maps catches a changed byte as well as a companion that appears or goes.
    std::map<std::string, std::string> found;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string name = path + suffix;
        if (std::filesystem::is_directory(name)) found[suffix] = "<folder>";
        else if (std::filesystem::exists(name)) found[suffix] = fileBytes(name);
    }
    return found;
}

// A history whose conversation is only in its -wal: the file itself is empty (cut short), the
// -wal beside it holds every page.
void writeEmptyFileWithWal(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // With automatic checkpoints off, every page stays in the -wal and none reaches the main file.
    const std::string sql = std::string("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;") + oldLayout(2) +
                            "INSERT INTO chat_list VALUES ('1'); PRAGMA user_version = 2;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string wal = fileBytes(path + "-wal");  // read while open: the last close removes it
    sqlite3_close(db);
    ASSERT_FALSE(wal.empty());
    // Truncating leaves a zero-byte file, which alone would start in place; the -wal beside it is
    // what must make it kept aside.
    std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
    std::ofstream(path + "-wal", std::ios::binary | std::ios::trunc) << wal;
    // The -shm is removed so only the file and its -wal are left.
    std::filesystem::remove(path + "-shm");
}

// The same in short, for a failure message: each part's name and size.
std::string sizesOf(const std::map<std::string, std::string>& parts) {
    std::string text;
    for (const auto& [suffix, bytes] : parts) text += "[file" + suffix + ": " + std::to_string(bytes.size()) + " bytes] ";
    return text;
}

// Names in the folder that hold ".corrupt-", the mark of a copy kept aside.
std::vector<std::string> keptCopies(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos) found.push_back(name);
    }
    return found;
}

}  // namespace

// A path that holds no chat history: an empty file is given the tables in place; anything else
// (a file that holds something, with its -wal and -shm, or a folder) is kept aside as it was and
// a new history starts; a file from a newer version is left as it is and refused, whatever
// tables it has.
TEST(ChatHistoryStore, EmptyOrSchemaLessFilesStartANewHistoryAndNewerOnesAreLeftAlone) {
    enum class Outcome { startsInPlace, keptAside, refusedAsNewer };
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        Outcome outcome;
    };
    // Returns a maker that builds the file from the given SQL.
    auto sqlite = [](std::string sql) { return [sql](const std::string& path) { writeSqliteFile(path, sql); }; };
    auto zeroBytes = [](const std::string& path) { std::ofstream(path).flush(); };
    auto aFolder = [](const std::string& path) {
        std::filesystem::create_directories(path);
        std::ofstream(path + "/inside") << "a file of someone else's";
    };
    const std::string chatListTable = "CREATE TABLE chat_list (id TEXT PRIMARY KEY NOT NULL);";
    const std::string chatTable =
        "CREATE TABLE chat (row INTEGER PRIMARY KEY, list_id TEXT NOT NULL, position REAL NOT NULL, id TEXT NOT NULL,"
        " created_date INTEGER NOT NULL, edited_date INTEGER NOT NULL, title TEXT NOT NULL, model_id TEXT NOT NULL,"
        " tutor_id TEXT NOT NULL, task_id TEXT);";
    const std::vector<Case> cases = {
        {"zero bytes", zeroBytes, Outcome::startsInPlace},
        {"SQLite without tables", sqlite("CREATE TABLE t (x); DROP TABLE t;"), Outcome::keptAside},
        {"SQLite without tables at the current version", sqlite("PRAGMA user_version = 3;"), Outcome::keptAside},
        {"only the list table", sqlite(chatListTable + "PRAGMA user_version = 3;"), Outcome::keptAside},
        {"no message table",
         sqlite(chatListTable + chatTable + "INSERT INTO chat_list VALUES ('1'); PRAGMA user_version = 3;"),
         Outcome::keptAside},
        {"newer version with tables of its own", sqlite("CREATE TABLE conversation (x); PRAGMA user_version = 4;"),
         Outcome::refusedAsNewer},
        {"newer version with these tables", sqlite(std::string(oldLayout(2)) + "PRAGMA user_version = 4;"),
         Outcome::refusedAsNewer},
        // SQLite reads a folder with a disk I/O error.
        {"a folder", aFolder, Outcome::keptAside},
        {"zero bytes with the conversation in its -wal", writeEmptyFileWithWal, Outcome::keptAside},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so copies kept aside by one case are not counted in
        // another.
        const auto folder = std::filesystem::path(TestEnvironment::home().toStdString()) / ("case-" + std::to_string(n++));
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "chat-history.sqlite3").string();
        c.make(path);
        // An ASSERT inside a helper only leaves the helper, so the test stops here if it failed.
        if (HasFatalFailure()) return;
        // Taken before opening, to compare against what is left or kept afterwards.
        const auto original = withCompanions(path);

        auto opened = ChatHistoryStore::open(path);
        if (c.outcome == Outcome::refusedAsNewer) {
            ASSERT_FALSE(opened.ok());
            EXPECT_TRUE(Database::isNewerVersion(opened.error())) << opened.error().message;
            // A newer file is refused before anything is written or moved: its parts stay byte for
            // byte and no copy appears.
            EXPECT_TRUE(withCompanions(path) == original) << "a newer file is not touched: " << sizesOf(original);
            EXPECT_TRUE(keptCopies(folder).empty());
            continue;
        }
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        auto store = opened.value();
        if (c.outcome == Outcome::keptAside) {
            ASSERT_TRUE(store->setAside().has_value());
            const std::string aside = store->db().setAsidePath();
            // rfind from position 0 is a prefix test: the kept path must begin with the path and
            // ".corrupt-".
            EXPECT_EQ(aside.rfind(path + ".corrupt-", 0), 0u) << aside;
            EXPECT_NE(store->setAside()->message.find(aside), std::string::npos) << store->setAside()->message;
            const auto kept = withCompanions(aside);
            EXPECT_TRUE(kept == original) << "kept byte for byte, with its -wal and -shm; kept " << sizesOf(kept)
                                          << "of " << sizesOf(original);
        } else {
            EXPECT_FALSE(store->setAside().has_value());
            EXPECT_TRUE(keptCopies(folder).empty()) << "an empty file has nothing to keep";
        }

        // A new history: the list record is made, a conversation is stored and read back.
        EXPECT_EQ(store->db().userVersion().value(), ChatHistorySchema::currentVersion);
        ASSERT_TRUE(store->createChatListIfAbsent("1").ok());
        auto list = makeChatList(ChatListModel("1", {chat("a", 1, {message("m1", "hello")})}));
        ASSERT_TRUE(store->saveChatList(list).ok());
        store.reset();
        // Reopening without a setAside shows the new file is recognised as a history of its own.
        auto reopened = openStore(path);
        ASSERT_TRUE(reopened);
        EXPECT_FALSE(reopened->setAside().has_value());
        EXPECT_EQ(*reopened->readChatList("1").value().value(), *list);
    }
}
