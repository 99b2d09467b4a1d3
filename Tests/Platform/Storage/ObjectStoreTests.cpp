/*
 * Tests an SQLite-backed object store through its Database and statement API. Values are bound
 * with bind, read back with int64, real, text and optionalText, and errors carry SQLite's own
 * messages. write wraps a block in a transaction that commits or rolls back as a whole, and a
 * nested write undoes only itself. Database::open applies a Schema: create for a new file, migrate
 * with the old version, refusal for a newer file. A file that cannot be used is moved aside with
 * its -wal and an empty database takes its place. The remaining tests cover transactions from many
 * threads, peekValue's size limit and which tables open checks.
 */
#include "Storage/ObjectStore/Database.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using objectstore::Database;
using objectstore::Schema;

namespace {

// A path inside the test home; calls without a name within one test reach the same file.
std::string dbPath(const std::string& name = "store.sqlite3") {
    return (TestEnvironment::home() + "/" + QString::fromStdString(name)).toStdString();
}

// The version becomes the file's userVersion, which is what a later open compares against to
// choose create, migrate or refuse.
Schema notesSchema(int version = 1) {
    Schema schema;
    schema.version = version;
    schema.create = [](Database& db) {
        return db.exec("CREATE TABLE note (n INTEGER PRIMARY KEY, i INTEGER, r REAL, t TEXT)");
    };
    return schema;
}

// On failure it records a non-fatal failure with the store's message and returns nullptr, so
// callers follow it with ASSERT_TRUE(db).
std::shared_ptr<Database> openOrFail(const std::string& path, const Schema& schema) {
    auto opened = Database::open(path, schema);
    EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().message);
    return opened.ok() ? opened.value() : nullptr;
}

// count(*) always yields one row, so step must report true before column 0 is read.
int noteCount(Database& db) {
    auto stmt = db.prepare("SELECT count(*) FROM note");
    EXPECT_TRUE(stmt.ok());
    EXPECT_TRUE(stmt.value().step().value());
    return static_cast<int>(stmt.value().int64(0));
}

// Reads the whole file in binary mode, so the bytes come back exactly, embedded NULs included.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(ObjectStoreStatement, ValuesRoundTripWithNullAndEmptyTextApart) {
    auto db = openOrFail(dbPath(), notesSchema());
    ASSERT_TRUE(db);
    struct Case {
        std::optional<std::string> text;
    };
    std::string_view nullView;  // data() == nullptr, size 0
    // nullopt must store NULL; the two empty strings and the embedded NUL must stay text. The NUL
    // case passes its length, 10, so the part after the NUL is kept.
    std::vector<Case> cases = {{std::nullopt}, {std::string()}, {std::string(nullView)}, {"plain"},
                               {"O'Brien\"; DROP TABLE note; --"}, {std::string("nul\0inside", 10)}, {"日本語 🙂"}};
    for (const auto& c : cases) {
        // value_or gives the trace a readable label for the NULL case.
        SCOPED_TRACE(c.text.value_or("<null>"));
        ASSERT_TRUE(db->write([&](Database& d) -> VoidResult {
            // Clearing first leaves exactly one row per pass, so the SELECT below reads the row
            // just written.
            auto del = d.exec("DELETE FROM note");
            auto ins = d.prepare("INSERT INTO note (i, r, t) VALUES (?, ?, ?)");
            if (!ins) return ins.error();
            // The integer's magnitude is 2^53 + 1, which a double cannot hold exactly, so the
            // check below fails if the value passes through floating point. Binding the optional
            // binds NULL when it is empty.
            ins.value().bind(1, std::int64_t{-9007199254740993}).bind(2, 0.1).bind(3, c.text);
            return ins.value().run();
        }).ok());
        auto sel = db->prepare("SELECT i, r, t, typeof(t) FROM note");
        ASSERT_TRUE(sel.ok());
        ASSERT_TRUE(sel.value().step().value());
        EXPECT_EQ(sel.value().int64(0), -9007199254740993);
        EXPECT_DOUBLE_EQ(sel.value().real(1), 0.1);
        EXPECT_EQ(sel.value().optionalText(2), c.text);
        // typeof tells stored NULL from empty text: "null" only for nullopt, "text" for every
        // string, the empty ones included.
        EXPECT_EQ(sel.value().text(3), c.text ? "text" : "null");
    }
    // The hostile text above stayed a value.
    EXPECT_EQ(noteCount(*db), 1);

    // An empty view with a null pointer is still an empty text, not NULL.
    auto ins = db->prepare("INSERT INTO note (t) VALUES (?)");
    ASSERT_TRUE(ins.ok());
    ins.value().bind(1, nullView);
    ASSERT_TRUE(ins.value().run().ok());
    auto sel = db->prepare("SELECT t IS NULL, t FROM note WHERE n = ?");
    // Picks out the row just inserted; the last row from the loop is still in the table.
    sel.value().bind(1, db->lastInsertRowId());
    ASSERT_TRUE(sel.value().step().value());
    // 0 from t IS NULL shows the null-pointer view was stored as text.
    EXPECT_EQ(sel.value().int64(0), 0);
    EXPECT_EQ(sel.value().optionalText(1), std::optional<std::string>(""));
}

// A prepare error has the "ObjectStore" domain and keeps SQLite's own text, here the missing
// table's name.
TEST(ObjectStoreStatement, ErrorsCarrySqliteMessages) {
    auto db = openOrFail(dbPath(), notesSchema());
    ASSERT_TRUE(db);
    auto bad = db->prepare("SELECT missing FROM nowhere");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().domain, "ObjectStore");
    EXPECT_NE(bad.error().message.find("no such table: nowhere"), std::string::npos) << bad.error().message;

    auto outOfRange = db->prepare("INSERT INTO note (t) VALUES (?)");
    // bind gives nothing to check; binding index 2 on a statement with one parameter is reported
    // when run is called.
    outOfRange.value().bind(2, "x");
    auto run = outOfRange.value().run();
    ASSERT_FALSE(run.ok());
    EXPECT_NE(run.error().message.find("column index out of range"), std::string::npos) << run.error().message;
}

// write runs its block in a transaction: on success every statement commits, and on any error none
// of them remain.
TEST(ObjectStoreDatabase, WriteCommitsOrRollsBackAsAWhole) {
    auto db = openOrFail(dbPath(), notesSchema());
    ASSERT_TRUE(db);
    // One exec runs two INSERTs, then last decides how the transaction ends.
    auto insertTwoThen = [&](std::function<VoidResult(Database&)> last) {
        return db->write([&](Database& d) -> VoidResult {
            if (auto r = d.exec("INSERT INTO note (t) VALUES ('a'); INSERT INTO note (t) VALUES ('b')"); !r) return r;
            return last(d);
        });
    };
    // Success commits both rows: count 2.
    EXPECT_TRUE(insertTwoThen([](Database&) { return VoidResult(Unit{}); }).ok());
    EXPECT_EQ(noteCount(*db), 2);

    // The block's own error rolls everything back and comes out unchanged.
    auto failed = insertTwoThen([](Database&) { return VoidResult(Error{"Test", 7, "no thanks"}); });
    ASSERT_FALSE(failed.ok());
    // A block's own Error comes back as it was returned, every field equal.
    EXPECT_EQ(failed.error(), (Error{"Test", 7, "no thanks"}));
    EXPECT_EQ(noteCount(*db), 2);

    // A statement refused by the database does the same.
    ASSERT_TRUE(db->exec("CREATE TRIGGER refuse BEFORE INSERT ON note WHEN NEW.t = 'boom' "
                         "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END").ok());
    // The trigger aborts the third insert, which also undoes 'a' and 'b', so the count stays 2 and
    // the trigger's message reaches the caller.
    auto refused = insertTwoThen([](Database& d) { return d.exec("INSERT INTO note (t) VALUES ('boom')"); });
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("disk on fire"), std::string::npos);
    EXPECT_EQ(noteCount(*db), 2);

    // A nested block that fails undoes only itself.
    EXPECT_TRUE(db->write([&](Database& d) -> VoidResult {
        // The outer block's insert, kept because the outer block still returns success.
        if (auto outer = d.exec("INSERT INTO note (t) VALUES ('outer')"); !outer) return outer;
        // The inner write fails on 'boom' and undoes only itself; the outer block goes on and
        // commits 'outer', so 2 + 1 = 3 rows.
        EXPECT_FALSE(d.write([](Database& inner) { return inner.exec("INSERT INTO note (t) VALUES ('boom')"); }).ok());
        return Unit{};
    }).ok());
    EXPECT_EQ(noteCount(*db), 3);
}

// A new file is created at the schema version; an older one is migrated once inside the open; a
// newer one is refused and left in place.
TEST(ObjectStoreDatabase, SchemaVersionsCreateMigrateOrRefuse) {
    auto path = dbPath();
    {
        auto db = openOrFail(path, notesSchema(1));
        ASSERT_TRUE(db);
        EXPECT_EQ(db->userVersion().value(), 1);
        // A result works as a bool, true on success.
        ASSERT_TRUE(db->exec("INSERT INTO note (t) VALUES ('kept')"));
    }
    // Migration gets the old version and runs in the transaction that records the new one.
    std::vector<int> seen;
    Schema v3 = notesSchema(3);
    v3.migrate = [&](Database& db, int old) -> VoidResult {
        seen.push_back(old);
        return db.exec("ALTER TABLE note ADD COLUMN extra TEXT");
    };
    // Adds a column, then fails, to show that the half-done migration is undone along with the
    // version change.
    Schema broken = notesSchema(3);
    broken.migrate = [](Database& db, int) -> VoidResult {
        if (auto half = db.exec("ALTER TABLE note ADD COLUMN half TEXT"); !half) return half;
        return Error{"Test", 1, "migration failed"};
    };
    auto refused = Database::open(path, broken);
    ASSERT_FALSE(refused.ok());
    // The migration's own message comes back from open.
    EXPECT_EQ(refused.error().message, "migration failed");
    {
        // Opening at version 1 works and column half is absent, so the failed migration left no
        // trace.
        auto db = openOrFail(path, notesSchema(1));  // still version 1, untouched
        ASSERT_TRUE(db);
        EXPECT_FALSE(db->prepare("SELECT half FROM note").ok());
    }
    {
        auto db = openOrFail(path, v3);
        ASSERT_TRUE(db);
        // One call with 1: the file goes from 1 to 3 in one migrate call, not one per version.
        EXPECT_EQ(seen, std::vector<int>{1});
        EXPECT_EQ(db->userVersion().value(), 3);
        // The row inserted at version 1 survives the migration.
        EXPECT_EQ(noteCount(*db), 1);
    }
    // Reopening a file already at version 3 does not call migrate.
    openOrFail(path, v3);
    EXPECT_EQ(seen.size(), 1u) << "a current file is not migrated again";

    // A file from a newer version is neither migrated nor moved.
    auto older = Database::open(path, notesSchema(2));
    // The file is at 3 and the schema only at 2, so open fails with "newer version".
    ASSERT_FALSE(older.ok());
    EXPECT_NE(older.error().message.find("newer version"), std::string::npos);
    // A refused file is left where it is, not set aside, and still opens at version 3.
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(openOrFail(path, v3)->userVersion().value(), 3);
}

// Two ways a file can be unusable; each time open still succeeds, on a new empty database, and
// reports where the old file went.
TEST(ObjectStoreDatabase, UnusableFileIsKeptAsideAndAnEmptyDatabaseStarts) {
    struct Case {
        std::string name;
        std::function<void(const std::string&)> spoil;
    };
    std::vector<Case> cases = {
        {"text file", [](const std::string& p) { std::ofstream(p) << "this is not a database at all, not even close"; }},
        {"damaged pages", [](const std::string& p) {
             {
                 // Builds a real database first, so the damage hits a file SQLite recognises.
                 auto db = openOrFail(p, notesSchema());
                 // DELETE journal mode leaves the rows in the main file when the block closes, not
                 // in a -wal file that the damage would miss.
                 ASSERT_TRUE(db->exec("PRAGMA journal_mode=DELETE"));
                 // hex of 300 random bytes is 600 characters, so 200 rows fill many pages beyond
                 // the first.
                 for (int i = 0; i < 200; ++i) ASSERT_TRUE(db->exec("INSERT INTO note (t) VALUES (hex(randomblob(300)))"));
             }
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             // 4096 + 10 keeps the first 4096 bytes, and with them the file header, intact, then
             // overwrites 3000 bytes of row pages.
             f.seekp(4096 + 10);
             std::string junk(3000, '\x5a');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = dbPath(c.name + ".sqlite3");
        c.spoil(path);
        // A stale -wal beside each file, to check that it is moved along with the file.
        std::ofstream(path + "-wal") << "stale";
        // Taken before open, to compare with the set-aside copy byte for byte.
        std::string original = readBytes(path);

        auto opened = Database::open(path, notesSchema());
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        auto db = opened.value();
        // setAside holds the error that caused the move, and its message names the new path.
        ASSERT_TRUE(db->setAside().has_value());
        EXPECT_EQ(db->setAside()->domain, "ObjectStore");
        EXPECT_NE(db->setAside()->message.find(db->setAsidePath()), std::string::npos) << db->setAside()->message;
        // rfind with position 0 tests for a prefix: the old file is renamed to path + ".corrupt-"
        // plus a suffix.
        EXPECT_EQ(db->setAsidePath().rfind(path + ".corrupt-", 0), 0u);
        EXPECT_EQ(readBytes(db->setAsidePath()), original) << "the old file is kept byte for byte";
        // The WAL goes with its file: left here, it could be replayed into the new database.
        EXPECT_TRUE(std::filesystem::exists(db->setAsidePath() + "-wal"));
        // The fresh database starts empty and accepts writes.
        EXPECT_EQ(noteCount(*db), 0);
        EXPECT_TRUE(db->exec("INSERT INTO note (t) VALUES ('new')").ok());
    }
}

// Four threads each add 1 to one counter 100 times, so only fully serialized read-modify-write
// transactions reach 4 × 100 = 400.
TEST(ObjectStoreDatabase, TransactionsFromManyThreadsDoNotInterleave) {
    auto db = openOrFail(dbPath(), notesSchema());
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("INSERT INTO note (n, i) VALUES (1, 0)"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread holds its own copy of the shared_ptr.
        threads.emplace_back([db] {
            for (int k = 0; k < 100; ++k) {
                // Read-modify-write: lost updates would show if two transactions interleaved.
                EXPECT_TRUE(db->write([](Database& d) -> VoidResult {
                    auto get = d.prepare("SELECT i FROM note WHERE n = 1");
                    // A failed step ends the block with the error, which rolls the transaction
                    // back.
                    if (auto row = get.value().step(); !row) return row.error();
                    std::int64_t value = get.value().int64(0);
                    auto set = d.prepare("UPDATE note SET i = ? WHERE n = 1");
                    set.value().bind(1, value + 1);
                    return set.value().run();
                }));
            }
        });
    }
    for (auto& t : threads) t.join();
    auto get = db->prepare("SELECT i FROM note WHERE n = 1");
    ASSERT_TRUE(get.value().step());
    EXPECT_EQ(get.value().int64(0), 400);
}

// peekValue(table, column, row, limit) reports a value's size and returns its bytes only up to the
// limit, here 10.
TEST(ObjectStoreDatabase, PeekValueGivesTheSizeAndOnlySmallValues) {
    auto db = openOrFail(dbPath(), notesSchema());
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("INSERT INTO note (n, t) VALUES (1, 'short'), (2, ''), (3, NULL),"
                         " (4, 'a text longer than the limit')").ok());
    struct Case {
        std::int64_t row;
        bool ok;
        std::int64_t size;
        std::optional<std::string> bytes;
    };
    // 'short' is 5 bytes and fits; '' is size 0 with empty bytes; NULL and the missing row 9 are
    // errors; the 28-byte text is over 10, so only its size comes back.
    for (const Case& c : {Case{1, true, 5, "short"}, Case{2, true, 0, ""}, Case{3, false, 0, std::nullopt},
                          Case{4, true, 28, std::nullopt}, Case{9, false, 0, std::nullopt}}) {
        SCOPED_TRACE(c.row);
        auto value = db->peekValue("note", "t", c.row, 10);
        ASSERT_EQ(value.ok(), c.ok);
        // A failed lookup has no value to read.
        if (!c.ok) continue;
        EXPECT_EQ(value.value().size, c.size);
        EXPECT_EQ(value.value().bytes, c.bytes);
    }
}

// checkedAtOpen names the tables open checks; an empty list checks the whole file, and damage
// elsewhere goes unnoticed.
TEST(ObjectStoreDatabase, OpeningChecksOnlyTheTablesItIsToldTo) {
    struct Case {
        std::vector<std::string> checked;
        bool setAside;
    };
    // Whole file and note see the damaged note rows and set the file aside; checking only other
    // keeps it.
    for (const Case& c : {Case{{}, true}, Case{{"note"}, true}, Case{{"other"}, false}}) {
        SCOPED_TRACE(c.checked.empty() ? "the whole file" : c.checked.front());
        Schema schema = notesSchema();
        schema.create = [](Database& db) {
            return db.exec("CREATE TABLE note (n INTEGER PRIMARY KEY, i INTEGER, r REAL, t TEXT);"
                           "CREATE TABLE other (n INTEGER PRIMARY KEY, t TEXT);");
        };
        schema.checkedAtOpen = c.checked;
        // The list size and the letter give each case its own file.
        const auto path = dbPath("checked-" + std::to_string(c.checked.size()) + (c.setAside ? "a" : "b") + ".sqlite3");
        {
            auto db = openOrFail(path, schema);
            db->exec("PRAGMA journal_mode=DELETE");
            // As in the set-aside test: DELETE journal mode, then enough rows to reach page 10.
            for (int i = 0; i < 200; ++i) db->exec("INSERT INTO note (t) VALUES (hex(randomblob(300)))");
        }
        {
            // Pages 2 and 3 are the roots of `note` and `other`; page 10 holds `note` rows.
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            // 9 * 4096 + 10 = 36874 bytes in; 3000 bytes from there overwrite note rows and miss
            // both roots.
            f.seekp(9 * 4096 + 10);
            std::string junk(3000, '\x5a');
            f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        }
        auto opened = Database::open(path, schema);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        EXPECT_EQ(opened.value()->setAside().has_value(), c.setAside);
    }
}
