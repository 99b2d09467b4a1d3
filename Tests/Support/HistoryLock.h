#pragma once

#include "Services/ChatHistoryStore.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

// Another program's connection to a database file, holding it locked until released (or
// destroyed), as a database browser left in a transaction or a backup tool does. A write
// transaction still lets others read a WAL file; a whole-file lock (exclusive locking mode) lets
// nobody in, and can only be taken while no other connection has the file open.
class HistoryLock {
public:
    enum class Kind { writeTransaction, wholeFile };

    HistoryLock(const std::string& path, Kind kind) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
        if (kind == Kind::wholeFile) run("PRAGMA locking_mode = EXCLUSIVE");
        run("BEGIN EXCLUSIVE");
    }
    ~HistoryLock() { release(); }
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;

    // Closing ends the transaction (nothing was written in it) and gives the file back.
    void release() {
        if (db) sqlite3_close(db);
        db = nullptr;
    }

private:
    void run(const char* sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }

    sqlite3* db = nullptr;
};

// The list record as the history file holds it, read through a connection of its own.
inline ChatListSnapshot historyInFile() {
    auto store = ChatHistoryStore::open(ChatHistoryStore::defaultPath());
    EXPECT_TRUE(store.ok()) << store.error().message;
    if (!store) return nullptr;
    auto list = store.value()->readChatList("1");
    EXPECT_TRUE(list.ok() && list.value()) << (list.ok() ? "no list record" : list.error().message);
    return list.ok() && list.value() ? *list.value() : nullptr;
}
