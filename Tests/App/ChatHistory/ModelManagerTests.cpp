/*
 * Tests ModelManagerImpl's chat operations, task usage history, tutor, task and voice settings,
 * its handling of a refused commit and a damaged file, and a history file locked by another
 * program at launch. Most chat tests first store a starting list. They then make a manager, run an
 * operation, and compare what chatListPublisher emits with storedList, a fresh read of the default
 * file. The helpers build chats with numbered messages, list and find chats by id, and capture log
 * lines by swapping the log sink for a LogCapture's lifetime. The lock tests step a virtual clock
 * and scheduler through the retries that follow a locked file.
 */
#include "DefaultLogRules.h"
#include "HistoryLock.h"
#include "Foundation/Log.h"
#include "Services/ChatListOrder.h"
#include "RemoteConfig/RemoteConfig.h"
#include "Services/ModelManagerImpl.h"
#include "TestEnvironment.h"
#include "VirtualTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

// Content is derived from the id, so equal ids give equal messages.
MessagePtr message(std::string id, std::optional<std::string> image = std::nullopt) {
    return makeMessage(MessageModel(id, "user", "text " + id, std::move(image)));
}

// Messages are named id-m1 to id-mN, so chat("a", 30, 5) holds a-m1 to a-m5. The edited argument
// is the date that decides list order.
ChatPtr chat(std::string id, std::int64_t edited, int messages = 0) {
    std::vector<MessagePtr> list;
    for (int i = 1; i <= messages; ++i) list.push_back(message(id + "-m" + std::to_string(i)));
    return makeChat(ChatModel(id, 1, edited, "title " + id, "gpt", "", std::nullopt, std::move(list)));
}

std::vector<std::string> ids(const ChatListSnapshot& list) {
    std::vector<std::string> out;
    for (const auto& c : list->chatList) out.push_back(c->id);
    return out;
}

const ChatModel& find(const ChatListSnapshot& list, const std::string& id) {
    for (const auto& c : list->chatList) {
        if (c->id == id) return *c;
    }
    static ChatModel none;
    ADD_FAILURE() << "no chat " << id;
    return none;
}

// Opens a new connection on each call. The double value() requires both that the read succeeded
// and that a list exists.
ChatListSnapshot storedList() {
    auto store = ChatHistoryStore::open(ChatHistoryStore::defaultPath() + "");
    auto list = store.value()->readChatList("1");
    return list.value().value();
}

// Collects every log line while alive. The destructor puts back the sink it replaced, so output
// returns to where it went before.
struct LogCapture {
    std::vector<std::string> lines;
    oxulog::Sink previous;
    LogCapture() {
        previous = oxulog::setSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~LogCapture() { oxulog::setSink(previous); }
    bool contains(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(text) != std::string::npos; });
    }
};

}  // namespace

TEST(ModelManager, ChatOperationsStoreThenPublishInEditOrder) {
    VirtualTime time;
    time.clock->set(100.4);  // "now" rounds to 100
    // Each case holds an operation, the id order it must publish and an optional further check of
    // the published list.
    struct Case {
        std::string name;
        std::function<VoidResult(ModelManagerImpl&)> run;
        std::vector<std::string> order;
        std::function<void(const ChatListSnapshot&)> check;
    };
    std::vector<Case> cases = {
        {"add a message moves the chat to the front",
         [](auto& m) { return m.addMessage("c", MessageModel("new", "user", "hi", std::nullopt)); },
         {"c", "a", "b", "d"},
         [](auto& l) {
             // The date becomes now rounded to 100, newer than a's 30, so c comes first.
             EXPECT_EQ(find(l, "c").editedDate, 100);
             EXPECT_EQ(find(l, "c").messageList.last()->id, "new");
         }},
        {"add to an unknown chat republishes the list unchanged",
         [](auto& m) { return m.addMessage("zz", MessageModel()); },
         {"a", "b", "c", "d"},
         [](auto& l) { EXPECT_EQ(find(l, "a").editedDate, 30); }},
        {"edit the second of five messages keeps two",
         [](auto& m) { return m.editMessage("a", MessageModel("a-m2", "user", "edited", std::nullopt)); },
         {"a", "b", "c", "d"},
         [](auto& l) {
             // a-m2 is replaced and a-m3 to a-m5 are dropped, so of five messages only a-m1 and
             // the edited one remain.
             ASSERT_EQ(find(l, "a").messageList.size(), 2u);
             EXPECT_EQ(find(l, "a").messageList.at(0)->id, "a-m1");
             EXPECT_EQ(find(l, "a").messageList.at(1)->content, "edited");
             EXPECT_EQ(find(l, "a").editedDate, 100);
         }},
        {"edit an unknown message changes nothing",
         [](auto& m) { return m.editMessage("a", MessageModel("nope", "user", "x", std::nullopt)); },
         {"a", "b", "c", "d"},
         [](auto& l) { EXPECT_EQ(find(l, "a").messageList.size(), 5u); }},
        {"delete keeps the others in order", [](auto& m) { return m.deleteChat("b"); }, {"a", "c", "d"}, {}},
        {"rename moves to the front",
         [](auto& m) { return m.renameChat("d", "New name"); },
         {"d", "a", "b", "c"},
         [](auto& l) { EXPECT_EQ(find(l, "d").title, "New name"); }},
        {"equal times keep their order",
         [&time](auto& m) {
             // At 20 the renamed d ties with b and c and is placed after them, as a stable sort by
             // date would place it.
             time.clock->set(20.0);
             return m.renameChat("d", "same time as b and c");
         },
         {"a", "b", "c", "d"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is reset each round because the equal-times case moves it to 20.
        time.clock->set(100.4);
        ModelManagerImpl manager(UserDefaultService::shared());
        auto initial = makeChatList(ChatListModel("1", {chat("a", 30, 5), chat("b", 20), chat("c", 20), chat("d", 10)}));
        // Every case starts from the same four chats: a with five messages at 30, b and c at 20,
        // and d at 10.
        ASSERT_TRUE(writeChatStore([&](auto& t) { return ModelManagerImpl::saveChatListEntry(t, initial, manager); }).ok());
        std::vector<ChatListSnapshot> published;
        // skip(1) drops the current value handed over on subscribing, so published holds only what
        // the operation emits. Exactly one emission is expected even when nothing changes.
        auto sub = manager.chatListPublisher.asObservable().skip(1).subscribe([&](auto l) { published.push_back(l); });

        ASSERT_TRUE(c.run(manager).ok());
        ASSERT_EQ(published.size(), 1u);
        EXPECT_EQ(ids(published[0]), c.order);
        if (c.check) c.check(published[0]);
        EXPECT_EQ(*storedList(), *published[0]) << "what was published is what is stored";
        sub.dispose();
    }
}

TEST(ModelManager, RefusedCommitKeepsThePublishedListAndReportsTheError) {
    VirtualTime time;
    ModelManagerImpl manager(UserDefaultService::shared());
    auto initial = makeChatList(ChatListModel("1", {chat("a", 30, 2), chat("b", 20, 1)}));
    ASSERT_TRUE(writeChatStore([&](auto& t) { return manager.saveChatList(t, initial); }).ok());
    // The trigger aborts any UPDATE on the chat table with that message, so each operation below
    // must fail with it.
    ASSERT_TRUE(ChatHistoryStore::openDefault().value()->db().exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON chat BEGIN SELECT RAISE(ABORT, 'disk is full'); END").ok());

    std::vector<std::function<VoidResult()>> operations = {
        [&] { return manager.addMessage("b", MessageModel()); },
        [&] { return manager.editMessage("a", MessageModel("a-m1", "user", "x", std::nullopt)); },
        [&] { return manager.renameChat("b", "x"); },
    };
    for (std::size_t i = 0; i < operations.size(); ++i) {
        SCOPED_TRACE(i);
        LogCapture log;
        int emitted = 0;
        auto sub = manager.chatListPublisher.asObservable().skip(1).subscribe([&](auto) { ++emitted; });
        auto result = operations[i]();
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().message.find("disk is full"), std::string::npos);
        EXPECT_TRUE(log.contains("Failed to write to Realm: ")) << "the failure is printed";
        EXPECT_EQ(emitted, 0);
        // saveChatList published initial itself, so the same pointer shows that the failed
        // operation replaced nothing.
        EXPECT_EQ(manager.chatListPublisher.value(), initial);
        EXPECT_EQ(*storedList(), *initial);
        sub.dispose();
    }
}

TEST(ModelManager, MissingListRecordIsCreatedAndTheLaunchPrintIsShort) {
    {
        LogCapture log;
        ModelManagerImpl manager(UserDefaultService::shared());  // no database at all yet
        // With no database the launch print reports 0 chats.
        EXPECT_TRUE(log.contains("===> history chat: 0 chats"));
        // Message p carries a 5000-character image, so printing it would put a run of Q characters
        // into the log.
        auto chatWithPhoto = makeChat(ChatModel("7", 1, 1, "t", "", "", std::nullopt,
                                                {message("p", std::string(5000, 'Q')), message("q")}));
        ChatListModel list = *manager.chatListPublisher.value();
        list.chatList.push_back(chatWithPhoto);
        ASSERT_TRUE(writeChatStore([&](auto& t) { return ModelManagerImpl::saveChatListEntry(t, makeChatList(list), manager); }).ok());
        // The message added here makes three in chat 7, which the second manager must read back
        // from the file.
        ASSERT_TRUE(manager.addMessage("7", MessageModel()).ok());
    }
    LogCapture log;
    ModelManagerImpl manager(UserDefaultService::shared());
    EXPECT_EQ(manager.chatListPublisher.value()->chatList[0]->messageList.size(), 3u);
    // The launch print gives the count followed by the chat ids.
    EXPECT_TRUE(log.contains("===> history chat: 1 chats; 7"));
    EXPECT_FALSE(log.contains("QQQQ")) << "pictures are not printed";

    ChatListModel many("1", {});
    // There are 25 chats, dated 100 down to 76. describe names c0 to c9 and sums up the other 15.
    for (int i = 0; i < 25; ++i) many.chatList.push_back(chat("c" + std::to_string(i), 100 - i));
    EXPECT_EQ(ModelManagerImpl::describe(many).find(", c10"), std::string::npos);
    EXPECT_NE(ModelManagerImpl::describe(many).find("25 chats; c0, c1, "), std::string::npos);
    EXPECT_NE(ModelManagerImpl::describe(many).find(", c9; and 15 more"), std::string::npos);
}

TEST(ModelManager, UsageHistoryStaysNewestFirst) {
    VirtualTime time;
    auto& defaults = UserDefaultService::shared();
    struct Case {
        std::string name;
        std::vector<UsageHistoryTaskModel> stored;
        std::function<void(ModelManagerImpl&)> run;
        std::vector<UsageHistoryTaskModel> expected;
    };
    // The clock is at 500, so a recorded use takes time 500.
    time.clock->set(500.0);
    // The first field is the one removeTutorHistory matches, and the second the one
    // removeTaskHistory and recordTaskUsage match. They are followed by a time and a count. A use
    // of known task T keeps tutor Y, sets the time to 500 and raises the count from 2 to 3.
    // Removing an empty set still re-sorts, moving B at 200 ahead of A and C.
    std::vector<Case> cases = {
        {"a use of a known task counts for its first tutor",
         {{"Y", "T", 100, 2}, {"Z", "U", 90, 1}},
         [](auto& m) { m.recordTaskUsage("X", "T"); },
         {{"Y", "T", 500, 3}, {"Z", "U", 90, 1}}},
        {"a new task is appended and sorted first",
         {{"Y", "T", 100, 2}},
         [](auto& m) { m.recordTaskUsage("X", "N"); },
         {{"X", "N", 500, 1}, {"Y", "T", 100, 2}}},
        {"equal times keep their order",
         {{"A", "1", 100, 1}, {"B", "2", 200, 1}, {"C", "3", 100, 1}},
         [](auto& m) { m.removeTaskHistory({}); },
         {{"B", "2", 200, 1}, {"A", "1", 100, 1}, {"C", "3", 100, 1}}},
        {"removing a tutor's uses",
         {{"A", "1", 300, 1}, {"B", "2", 200, 1}, {"A", "3", 100, 1}},
         [](auto& m) { m.removeTutorHistory("A"); },
         {{"B", "2", 200, 1}}},
        {"removing listed tasks",
         {{"A", "1", 300, 1}, {"B", "2", 200, 1}, {"A", "3", 100, 1}},
         [](auto& m) { m.removeTaskHistory({"1", "3", "9"}); },
         {{"B", "2", 200, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setHistoryTask(c.stored);
        ModelManagerImpl manager(defaults);
        c.run(manager);
        EXPECT_EQ(defaults.historyTask(), c.expected);
        EXPECT_EQ(manager.historyTaskPublisher.value(), c.expected);
    }
}

TEST(ModelManager, TutorsTasksAndVoice) {
    auto& defaults = UserDefaultService::shared();
    auto tutor = [](std::string id, std::string name) {
        TutorModel t;
        t.id = std::move(id);
        t.name = std::move(name);
        return t;
    };
    RemoteConfig::Options options;  // no service and no defaults: nothing is merged into the tutors
    options.cacheDirectory = TestEnvironment::home() + QStringLiteral("/cache/remote-config");
    options.defaultsPath = TestEnvironment::home() + QStringLiteral("/no-defaults.json");
    RemoteConfig client(options);
    RemoteConfigManagerImpl config(defaults, client);
    // The manager is given the config manager, and its tutor changes appear on
    // config.allTutorListPublisher.
    ModelManagerImpl manager(defaults, &config);
    std::vector<std::vector<std::string>> published;
    auto tutorSub = config.allTutorListPublisher.asObservable().skip(1).subscribe([&](const std::vector<TutorModel>& list) {
        std::vector<std::string> names;
        for (const auto& t : list) names.push_back(t.name);
        published.push_back(names);
    });
    // The tutor list is still empty, so this delete finds nothing and emits nothing.
    manager.deleteTutor(tutor("A", "A"));
    EXPECT_TRUE(published.empty()) << "deleting from an empty list publishes nothing";
    // Setting the defaults directly emits nothing. From here on, each manager call below emits
    // once.
    defaults.setTutorList({tutor("A", "A"), tutor("B", "B")});
    // addTutor puts the new tutor at the front.
    manager.addTutor(tutor("N", "new"));
    // An update of an unknown id still emits, with the list unchanged.
    manager.updateTutor(tutor("missing", "x"));
    manager.updateTutor(tutor("A", "A2"));
    manager.deleteTutor(tutor("B", "B"));
    EXPECT_EQ(published, (std::vector<std::vector<std::string>>{
                             {"new", "A", "B"}, {"new", "A", "B"}, {"new", "A2", "B"}, {"new", "A2"}}));

    TaskModel t1, t2;
    manager.taskEditListPublisher.accept({t1, t2});
    int emitted = 0;
    auto sub = manager.taskEditListPublisher.asObservable().skip(1).subscribe([&](auto) { ++emitted; });
    // A fresh TaskModel matches neither t1 nor t2, so nothing is removed and nothing is emitted.
    manager.deleteEditingTask(TaskModel());
    EXPECT_EQ(emitted, 0);
    manager.deleteEditingTask(t1);
    EXPECT_EQ(emitted, 1);
    ASSERT_EQ(manager.taskEditListPublisher.value().size(), 1u);
    EXPECT_EQ(manager.taskEditListPublisher.value()[0].id, t2.id);

    // alloy is the voice before any is set. The value set next is read back by a new manager from
    // the same defaults.
    EXPECT_EQ(manager.voiceConfig().voiceID, "alloy");
    manager.setVoiceConfig(VoiceConfigModel{"nova", true});
    EXPECT_EQ(ModelManagerImpl(defaults).voiceConfig(), (VoiceConfigModel{"nova", true}));
}

TEST(ChatListOrder, MovingOneChatGivesWhatAStableSortGives) {
    std::mt19937 random(7);
    // Runs 2000 random rounds of one to eight chats dated 0 to 3. In about three rounds out of
    // four the chats start sorted newest first.
    for (int round = 0; round < 2000; ++round) {
        int size = 1 + static_cast<int>(random() % 8);
        std::vector<std::int64_t> dates;
        for (int i = 0; i < size; ++i) dates.push_back(static_cast<std::int64_t>(random() % 4));
        bool sortedOthers = random() % 4 != 0;
        // Sorting ascending through reverse iterators leaves the dates in descending order.
        if (sortedOthers) std::sort(dates.rbegin(), dates.rend());
        std::vector<ChatPtr> list;
        for (int i = 0; i < size; ++i) list.push_back(chat(std::to_string(i), dates[static_cast<std::size_t>(i)]));
        auto changed = static_cast<std::size_t>(random() % static_cast<unsigned>(size));
        ChatModel moved = *list[changed];
        // The changed chat gets a date from 0 to 4, so it can become the newest, tie with others
        // or fall behind them.
        moved.editedDate = static_cast<std::int64_t>(random() % 5);
        list[changed] = makeChat(moved);

        auto expected = list;
        // stable_sort by descending date is the reference. Ties keep their list order, and
        // sortAfterChange must do the same.
        std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a->editedDate > b->editedDate; });
        chatlistorder::sortAfterChange(list, changed);
        ASSERT_EQ(list, expected) << "round " << round;
    }
}

TEST(ModelManager, UnreadableHistoryIsKeptAsideReportedAndReplaced) {
    // The directory must exist before a plain file can be written at the store's path.
    std::filesystem::create_directories(std::filesystem::path(ChatHistoryStore::defaultPath()).parent_path());
    {
        // Text that is not a database takes the file's place, so the launch meets an unreadable
        // history.
        std::ofstream(ChatHistoryStore::defaultPath()) << "half a database, then the disk died";
    }
    LogCapture log;
    DefaultLogRules plainLaunch;  // the line that says so prints without the debug switch
    ModelManagerImpl manager(UserDefaultService::shared());
    auto problem = manager.chatHistoryProblem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, ChatHistoryProblem::Kind::keptAside);
    // rfind at position 0 is a prefix test: the kept file's name is the default path, then
    // .corrupt-, then more text.
    EXPECT_EQ(problem->file.rfind(ChatHistoryStore::defaultPath() + ".corrupt-", 0), 0u) << problem->file;
    EXPECT_TRUE(log.contains(problem->error.message));
    EXPECT_TRUE(log.contains(problem->file));
    EXPECT_TRUE(manager.chatListPublisher.value()->chatList.empty());

    ChatListModel list = *manager.chatListPublisher.value();
    list.chatList.push_back(chat("new", 5));
    // A new list is stored in place of the damaged file, and one message is added to it.
    ASSERT_TRUE(writeChatStore([&](auto& t) { return manager.saveChatList(t, makeChatList(list)); }).ok());
    ASSERT_TRUE(manager.addMessage("new", MessageModel()).ok());
    EXPECT_EQ(storedList()->chatList[0]->messageList.size(), 1u);
}

// Another program holds the history file locked when the app starts: the file is left as it is,
// what the person does meanwhile is kept and shown, the file is tried again while it is not free,
// and once it is, what it held and what was done meanwhile are both stored.
struct LockCase {
    const char* name;
    HistoryLock::Kind kind;
    std::vector<std::string> shownMeanwhile;  // a file that cannot be read shows none of its chats
};

// gtest prints a parameter through PrintTo, so a failure names its case.
void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class LockedHistoryAtStart : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockedHistoryAtStart, ChangesAreHeldAndStoredWithWhatTheFileHeldOnceItIsFree) {
    VirtualTime time;
    time.clock->set(100.4);
    const std::string path = ChatHistoryStore::defaultPath();
    {
        // An earlier run's history, closed before the lock is taken.
        auto earlier = ChatHistoryStore::open(path);
        ASSERT_TRUE(earlier.ok()) << earlier.error().message;
        ASSERT_TRUE(earlier.value()->saveChatList(makeChatList(ChatListModel("1", {chat("a", 30, 2), chat("b", 20, 1)}))).ok());
    }
    // The lock is taken only after the earlier store is closed, and it is held until release().
    HistoryLock lock(path, GetParam().kind);
    LogCapture log;
    ModelManagerImpl manager(UserDefaultService::shared());

    auto problem = manager.chatHistoryProblem();
    ASSERT_TRUE(problem.has_value()) << "the screens have something to tell";
    EXPECT_EQ(problem->kind, ChatHistoryProblem::Kind::locked);
    EXPECT_EQ(problem->file, path);
    EXPECT_TRUE(log.contains("database is locked"));

    // What the person does meanwhile is no failure, and is shown at once.
    ASSERT_TRUE(manager.addChat(ChatModel("new", 100, 100, "New Conversation", "gpt", "", std::nullopt, {})).ok());
    ASSERT_TRUE(manager.addMessage("new", MessageModel("sent", "user", "Hello?", std::nullopt)).ok());
    // At 101.4 the stored date of a, 101, is distinct from both the launch time and the retry
    // time.
    time.clock->set(101.4);
    ASSERT_TRUE(manager.addMessage("a", MessageModel("meanwhile", "user", "Still there?", std::nullopt)).ok());
    ASSERT_TRUE(manager.renameChat("a", "Renamed meanwhile").ok());
    ASSERT_TRUE(manager.deleteChat("b").ok());
    // A write lock still let chats a and b be read, so after b's deletion a and new are shown.
    // With the whole file locked nothing was read, so only new is shown.
    EXPECT_EQ(ids(manager.chatListPublisher.value()), GetParam().shownMeanwhile);
    EXPECT_EQ(find(manager.chatListPublisher.value(), "new").messageList.last()->content, "Hello?");

    // Still locked: the retries change nothing, and keep coming.
    time.advance(3 * ModelManagerImpl::chatHistoryRetryInterval);
    EXPECT_TRUE(manager.chatHistoryProblem().has_value());
    EXPECT_GT(time.scheduler->pendingCount(), 0u);

    lock.release();
    // The first retry after the release finds the file free and stores the held changes together
    // with what the file held.
    time.advance(ModelManagerImpl::chatHistoryRetryInterval);
    EXPECT_FALSE(manager.chatHistoryProblem().has_value());
    const ChatListSnapshot stored = storedList();  // read through a connection of its own
    // b is gone, and a, dated 101, comes before new, dated 100.
    EXPECT_EQ(ids(stored), (std::vector<std::string>{"a", "new"}));
    const ChatModel& a = find(stored, "a");
    EXPECT_EQ(a.title, "Renamed meanwhile");
    EXPECT_EQ(a.editedDate, 101) << "the time of the change, not of the retry";
    ASSERT_EQ(a.messageList.size(), 3u) << "the two it had and the one sent meanwhile";
    EXPECT_EQ(a.messageList.at(0)->id, "a-m1");
    EXPECT_EQ(a.messageList.at(2)->content, "Still there?");
    const ChatModel& added = find(stored, "new");
    ASSERT_EQ(added.messageList.size(), 1u);
    EXPECT_EQ(added.messageList.at(0)->content, "Hello?");
    EXPECT_EQ(*manager.chatListPublisher.value(), *stored) << "the screens show what is stored";
    EXPECT_EQ(time.scheduler->pendingCount(), 0u) << "no retry once the history is taken up";
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << "a locked file is no damaged one";

    // From now on a change is stored at once.
    ASSERT_TRUE(manager.addMessage("a", MessageModel("after", "user", "And now?", std::nullopt)).ok());
    // The count is four: the two earlier messages, the one sent meanwhile and this one.
    EXPECT_EQ(find(storedList(), "a").messageList.size(), 4u);
}

// The last lambda names each instance after its case, as write_transaction or whole_file.
INSTANTIATE_TEST_SUITE_P(
    Locks, LockedHistoryAtStart,
    ::testing::Values(LockCase{"write_transaction", HistoryLock::Kind::writeTransaction, {"a", "new"}},
                      LockCase{"whole_file", HistoryLock::Kind::wholeFile, {"new"}}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// A brief lock passes unnoticed: the file is tried again soon after it was met, then less often,
// up to every interval. One more try, as the end of a run makes, stores what is held once the
// lock has gone, and leaves no retry behind.
TEST(LockedHistoryRetries, ComeSoonAtFirstThenLessOftenAndOneMoreTryStoresWhatIsHeld) {
    VirtualTime time;
    const std::string path = ChatHistoryStore::defaultPath();
    {
        auto earlier = ChatHistoryStore::open(path);
        ASSERT_TRUE(earlier.ok()) << earlier.error().message;
        ASSERT_TRUE(earlier.value()->saveChatList(makeChatList(ChatListModel("1", {chat("a", 30, 2)}))).ok());
    }
    HistoryLock lock(path, HistoryLock::Kind::writeTransaction);
    ModelManagerImpl manager(UserDefaultService::shared());
    // The lock is met at launch, so the history is held from the start.
    ASSERT_TRUE(manager.isChatHistoryHeld());
    // Retries come 0.5 s after the lock is met. The wait then doubles to 1, 2 and 4 s and stays at
    // 5 s.
    for (const double delay : {0.5, 1.0, 2.0, 4.0, 5.0, 5.0}) {
        EXPECT_TRUE(time.scheduler->hasWorkDueAt(time.scheduler->now() + delay)) << "the next try after " << delay << " s";
        time.advance(delay);
    }

    for (const char* id : {"m1", "m2", "m3"})
        ASSERT_TRUE(manager.addMessage("a", MessageModel(id, "user", id, std::nullopt)).ok());
    // Three messages sent while locked count as three held changes, although they belong to one
    // chat.
    EXPECT_EQ(manager.heldChangeCount(), 3u);
    // Given 50 ms, the try fails while the lock is held, with an error that isBusy recognises.
    const auto stillLocked = manager.saveHeldChanges(std::chrono::milliseconds(50));
    ASSERT_FALSE(stillLocked.ok());
    EXPECT_TRUE(objectstore::Database::isBusy(stillLocked.error())) << stillLocked.error().message;
    EXPECT_EQ(manager.heldChangeCount(), 3u) << "nothing is dropped by a try that failed";

    lock.release();
    // Once the file is free, the same call stores the held changes and ends the held state.
    ASSERT_TRUE(manager.saveHeldChanges(std::chrono::milliseconds(50)).ok());
    EXPECT_FALSE(manager.isChatHistoryHeld());
    EXPECT_EQ(manager.heldChangeCount(), 0u);
    // A full interval passes without work, because the successful try left no retry pending.
    time.advance(ModelManagerImpl::chatHistoryRetryInterval);
    EXPECT_EQ(time.scheduler->pendingCount(), 0u) << "no retry left";
    const ChatListSnapshot inFile = storedList();
    const ChatModel& stored = find(inFile, "a");
    // Five messages are stored: a's two and m1 to m3, in the order they were sent.
    ASSERT_EQ(stored.messageList.size(), 5u);
    EXPECT_EQ(stored.messageList.at(4)->id, "m3");
}
