/*
 * Writes generated chat histories to the default store file, starts a ModelManagerImpl on that
 * file, and checks what it publishes before and after any chat's messages are read. The anonymous
 * helpers do the groundwork. They build the histories, write them, check that no chat's stored
 * messages are resident, and read the file back through a new connection. The first test covers a
 * launch. The second applies each change to a file of its own and compares the published list, the
 * stored list and an earlier snapshot. The third forks a child, kills it after a read or a write,
 * and then reads the file again.
 */
#include "Services/ChatHistoryStore.h"
#include "Services/ModelManagerImpl.h"
#include "Services/StoredChatMessages.h"
#include "TestEnvironment.h"
#include "VirtualTime.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

// A history as the app writes it, read back lazily: what a launch publishes, what reading a chat
// gives, and what changes to chats that were never read do.
namespace {

// A photo as the app stores it: base64 PNG text, here of noise so that it does not compress
// below the size at which pictures stay in the file.
std::string noisePhoto(int seed, int side = 48) {
    // Seeding from the argument makes every photo repeatable: the same seed gives the same base64
    // text, which the kill test relies on when it builds noisePhoto(9) again in the parent to
    // compare.
    std::mt19937 random(static_cast<unsigned>(seed));
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        // Each pixel takes a whole 32-bit random value, so neighbouring pixels share nothing that
        // PNG could fold together.
        for (int x = 0; x < side; ++x) image.setPixel(x, y, random());
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded into memory through the QBuffer, so no file is touched.
    image.save(&buffer, "PNG");
    return png.toBase64().toStdString();
}

// Chats of `messages[i]` messages each; every `photoEvery`-th message carries a photo, the
// others alternately nothing, "" (as migrated) and a picture address.
ChatListSnapshot history(const std::vector<int>& messages, int photoEvery) {
    ChatListModel list("1", {});
    for (std::size_t c = 0; c < messages.size(); ++c) {
        MessageVector all;
        for (int m = 0; m < messages[c]; ++m) {
            MessageImage image;
            // With photoEvery 50 the photos fall on messages 49, 99, … 1499, so a chat of 1500
            // messages has 30 of them. The seed c*100000+m keeps photos distinct across chats.
            if (m % photoEvery == photoEvery - 1) image = noisePhoto(int(c) * 100000 + m);
            else if (m % 7 == 1) image = std::string();
            else if (m % 7 == 3) image = std::string("https://img.test/" + std::to_string(m) + ".png");
            // Even m gives a user message and odd m an assistant message. Ids carry the chat and
            // message index, as in c1-m3, which is the id the edit cases look up.
            all.push_back(makeMessage(MessageModel("c" + std::to_string(c) + "-m" + std::to_string(m),
                                                   m % 2 ? "assistant" : "user", "message " + std::to_string(m), image)));
        }
        // Only odd chats get a task id and only chat 1 gets a tutor id, so both set and unset
        // values are checked. The edited date 1000 - c makes chat 0 the newest, so list order
        // equals index order.
        std::optional<std::string> task = c % 2 ? std::optional<std::string>("task-" + std::to_string(c)) : std::nullopt;
        list.chatList.push_back(makeChat(ChatModel("chat-" + std::to_string(c), 10, 1000 - std::int64_t(c),
                                                   "Chat " + std::to_string(c), "gpt", c == 1 ? "tutor-1" : "", task,
                                                   MessageList(std::move(all)))));
    }
    return makeChatList(std::move(list));
}

// ASSERT_ macros return only from this void helper, so a failed open or save does not stop the
// calling test by itself.
void write(const ChatListSnapshot& list) {
    // The connection is released at the end of the scope, so a manager made afterwards finds the
    // file as a launch would.
    auto store = ChatHistoryStore::open(ChatHistoryStore::defaultPath());
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE(store.value()->saveChatList(list).ok());
}

// Gives null when the list has no stored source, or one of another type.
const StoredChatMessages* storedSource(const ChatModel& chat) {
    return dynamic_cast<const StoredChatMessages*>(chat.messageList.storedSource().get());
}

// Chats without messages are skipped, and a chat with messages but no StoredChatMessages source
// counts as already read.
bool nothingRead(const ChatListSnapshot& list) {
    for (const auto& chat : list->chatList) {
        const auto* source = storedSource(*chat);
        if (chat->messageList.empty()) continue;
        if (!source || source->resident()) return false;
    }
    return true;
}

// On a miss it records a failure without aborting and returns a shared default chat. The caller's
// later checks then fail on empty fields.
const ChatModel& chatWithId(const ChatListSnapshot& list, const std::string& id) {
    for (const auto& c : list->chatList) {
        if (c->id == id) return *c;
    }
    static ChatModel none;
    ADD_FAILURE() << "no chat " << id;
    return none;
}

// A new connection on each call means the result is what the file holds, not a manager's state. A
// failed read or an absent list gives nullptr.
ChatListSnapshot readFresh() {
    auto store = ChatHistoryStore::open(ChatHistoryStore::defaultPath());
    auto list = store.value()->readChatList("1");
    return list.ok() && list.value() ? *list.value() : nullptr;
}

}  // namespace

TEST(LazyHistory, LaunchPublishesChatsWithoutTheirMessagesAndReadingThemGivesTheFullHistory) {
    // There are four chats, of 1500, 900, 600 and 0 messages. The empty one checks that last() is
    // null for a list with nothing stored.
    const auto written = history({1500, 900, 600, 0}, 50);
    write(written);

    // Making the manager is the launch: it reads the default file and publishes the list at once.
    ModelManagerImpl manager(UserDefaultService::shared());
    const ChatListSnapshot launched = manager.chatListPublisher.value();
    ASSERT_EQ(launched->chatList.size(), written->chatList.size());
    EXPECT_TRUE(nothingRead(launched)) << "launch reads no chat's messages";

    // What the list cells show needs no reading either.
    for (std::size_t c = 0; c < written->chatList.size(); ++c) {
        SCOPED_TRACE(c);
        const ChatModel& want = *written->chatList[c];
        const ChatModel& got = *launched->chatList[c];
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.editedDate, want.editedDate);
        EXPECT_EQ(got.tutorID, want.tutorID);
        EXPECT_EQ(got.taskID, want.taskID);
        // The size and the last message must be available without a read, as the nothingRead check
        // after the loop confirms.
        EXPECT_EQ(got.messageList.size(), want.messageList.size());
        if (want.messageList.empty()) {
            EXPECT_EQ(got.messageList.last(), nullptr);
        } else {
            ASSERT_NE(got.messageList.last(), nullptr);
            EXPECT_EQ(*got.messageList.last(), *want.messageList.last());
        }
    }
    EXPECT_TRUE(nothingRead(launched));

    // Field by field, message by message, once read; photos stay in the file until asked for and
    // are then byte for byte what was stored.
    EXPECT_EQ(*launched, *written);
    const MessageListPtr messages = launched->chatList[0]->messageList.load();
    const MessageListPtr original = written->chatList[0]->messageList.load();
    int photos = 0;
    for (std::size_t i = 0; i < messages->size(); ++i) {
        const MessageImage& image = (*messages)[i]->image;
        // Images up to heldImageLimit are held in memory. Only larger ones, the noise photos, stay
        // stored, 30 of them in chat 0.
        if (image.size() <= std::size_t(StoredChatMessages::heldImageLimit)) {
            EXPECT_FALSE(image.isStored());
            continue;
        }
        ++photos;
        EXPECT_TRUE(image.isStored());
        // text() brings the stored bytes back, and they must equal the base64 the written list
        // holds.
        EXPECT_EQ(image.text(), (*original)[i]->image.text());
    }
    EXPECT_EQ(photos, 30);
    // A second load while messages is still held must return the same pointer, not a new read.
    EXPECT_EQ(launched->chatList[0]->messageList.load(), messages) << "read once, shared while held";
}

TEST(LazyHistory, ChangesToChatsNeverReadAreStoredAndEarlierSnapshotsKeepTheirValues) {
    // The clock is fixed at 5000, so every changed chat's expected editedDate is exactly 5000.
    VirtualTime time;
    time.clock->set(5000.0);
    struct Case {
        std::string name;
        std::function<VoidResult(ModelManagerImpl&)> run;
        std::function<ChatListModel(ChatListModel)> expect;
    };
    // Returns a copy, so a change reaches the list only through replace. An unknown id gives a
    // default chat.
    auto chatAt = [](ChatListModel& list, const std::string& id) -> ChatModel {
        for (auto& c : list.chatList) {
            if (c->id == id) return *c;
        }
        return {};
    };
    // toFront puts the chat at index 0, matching its new date of 5000 against the others' 1000 -
    // c. An id that is not found leaves the list as it is.
    auto replace = [](ChatListModel& list, ChatModel chat, bool toFront) {
        for (std::size_t i = 0; i < list.chatList.size(); ++i) {
            if (list.chatList[i]->id != chat.id) continue;
            list.chatList.erase(list.chatList.begin() + std::ptrdiff_t(i));
            list.chatList.insert(toFront ? list.chatList.begin() : list.chatList.begin() + std::ptrdiff_t(i),
                                 makeChat(std::move(chat)));
            return;
        }
    };
    const MessageModel added("new", "user", "continued", noisePhoto(7));
    std::vector<Case> cases = {
        {"continue a conversation",
         [&](auto& m) { return m.addMessage("chat-2", added); },
         [&](ChatListModel l) {
             ChatModel c = chatAt(l, "chat-2");
             // The expected chat 2 is its 100 written messages plus the added one.
             c.messageList = MessageList(*c.messageList.load()).appending(makeMessage(added));
             c.editedDate = 5000;
             replace(l, c, true);
             return l;
         }},
        {"edit its fourth message",
         [&](auto& m) { return m.editMessage("chat-1", MessageModel("c1-m3", "user", "edited", std::nullopt)); },
         [&](ChatListModel l) {
             ChatModel c = chatAt(l, "chat-1");
             const MessageListPtr all = c.messageList.load();
             // Editing c1-m3 keeps c1-m0 to c1-m2 and drops all later messages, so chat 1 goes
             // from 200 messages to 4.
             MessageVector kept(all->begin(), all->begin() + 3);
             kept.push_back(makeMessage(MessageModel("c1-m3", "user", "edited", std::nullopt)));
             c.messageList = MessageList(std::move(kept));
             c.editedDate = 5000;
             replace(l, c, true);
             return l;
         }},
        {"delete it",
         [&](auto& m) { return m.deleteChat("chat-0"); },
         [&](ChatListModel l) {
             // chat-0 is first because its editedDate of 1000 is the newest.
             l.chatList.erase(l.chatList.begin());
             return l;
         }},
        {"rename it",
         [&](auto& m) { return m.renameChat("chat-2", "Renamed"); },
         [&](ChatListModel l) {
             ChatModel c = chatAt(l, "chat-2");
             c.title = "Renamed";
             c.editedDate = 5000;
             replace(l, c, true);
             return l;
         }},
    };
    const QString home = TestEnvironment::home();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // A history file of its own for each case, as a launch finds it.
        qputenv("OXU_HOME", (home + QStringLiteral("/case-%1").arg(i)).toLocal8Bit());
        // These are 300, 200 and 100 messages with a photo every 20th, which makes 15, 10 and 5
        // photos.
        const auto written = history({300, 200, 100}, 20);
        write(written);

        ModelManagerImpl manager(UserDefaultService::shared());
        const ChatListSnapshot before = manager.chatListPublisher.value();
        // The change must meet chats that were never read, so nothing may be resident before it.
        ASSERT_TRUE(nothingRead(before));
        ASSERT_TRUE(c.run(manager).ok());

        // The expected list is built from the written list, which is fully in memory, so it does
        // not depend on the manager's reading.
        const ChatListModel expected = c.expect(*written);
        EXPECT_EQ(*manager.chatListPublisher.value(), expected) << "published";
        EXPECT_EQ(*readFresh(), expected) << "stored";
        // A snapshot from before the change still reads as it was: every chat, message and order.
        // Only the bytes of a photo whose message is gone from the file are no longer there.
        ASSERT_EQ(before->chatList.size(), written->chatList.size());
        // Messages are compared by id, role, content, and image presence and size. The image bytes
        // are left out.
        for (std::size_t k = 0; k < before->chatList.size(); ++k) {
            const MessageListPtr was = written->chatList[k]->messageList.load();
            const MessageListPtr is = before->chatList[k]->messageList.load();
            ASSERT_EQ(is->size(), was->size());
            for (std::size_t m = 0; m < is->size(); ++m) {
                const MessageModel &a = *(*is)[m], &b = *(*was)[m];
                ASSERT_TRUE(a.id == b.id && a.role == b.role && a.content == b.content) << k << "/" << m;
                ASSERT_EQ(a.image.has_value(), b.image.has_value());
                ASSERT_EQ(a.image.size(), b.image.size());
            }
        }

        // The next change builds on the stored list as published.
        ASSERT_TRUE(manager.addMessage(expected.chatList.front()->id, MessageModel("after", "user", "and on", std::nullopt)).ok());
        EXPECT_EQ(readFresh()->chatList.front()->messageList.last()->id, "after");
        // Plus one shows that the new message followed every published message, with none lost or
        // doubled.
        EXPECT_EQ(readFresh()->chatList.front()->messageList.size(), expected.chatList.front()->messageList.size() + 1);
    }
    qputenv("OXU_HOME", home.toLocal8Bit());
}

TEST(LazyHistory, AKillBetweenALazyReadAndAWriteLosesNothing) {
    // The history is written here, and again at the end of each case that writes, so both cases
    // start from the same file.
    const auto written = history({400, 300}, 25);
    write(written);
    struct Case {
        std::string name;
        bool writes;  // the child stores before it is killed
    };
    for (const Case& c : {Case{"killed after reading, before writing", false}, Case{"killed right after writing", true}}) {
        SCOPED_TRACE(c.name);
        // The child works with a manager of its own. The parent only waits and then reads the
        // file.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ModelManagerImpl manager(UserDefaultService::shared());
            // Loading chat 1 is the lazy read that the kill follows. A wrong count ends the child
            // with code 3, which the signal check below reports through the printed status.
            const MessageListPtr read = manager.chatListPublisher.value()->chatList[1]->messageList.load();
            if (read->size() != 300) _exit(3);
            if (c.writes) {
                // Exit codes 4 and 5 tell which change failed.
                if (!manager.addMessage("chat-1", MessageModel("kept", "user", "written before the kill", noisePhoto(9))).ok()) _exit(4);
                if (!manager.editMessage("chat-0", MessageModel("c0-m10", "user", "edited before the kill", std::nullopt)).ok()) _exit(5);
            }
            // SIGKILL cannot be caught, so no destructor runs in the child. _exit(6) is reached
            // only if the signal did not end the process.
            raise(SIGKILL);
            _exit(6);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with " << status;

        const ChatListSnapshot after = readFresh();
        ASSERT_TRUE(after);
        if (!c.writes) {
            EXPECT_EQ(*after, *written);
            continue;
        }
        const ChatModel& continued = chatWithId(after, "chat-1");
        // The count is 301: the 300 that were read plus the one added.
        ASSERT_EQ(continued.messageList.size(), 301u);
        EXPECT_EQ(continued.messageList.last()->image.text(), std::optional<std::string>(noisePhoto(9)));
        const ChatModel& edited = chatWithId(after, "chat-0");
        // Editing c0-m10, the eleventh message, keeps the ten before it plus the edited one, 11 in
        // all.
        ASSERT_EQ(edited.messageList.size(), 11u);
        EXPECT_EQ(edited.messageList.last()->content, "edited before the kill");
        // Message 9 is unchanged, so the truncation kept the earlier messages intact.
        EXPECT_EQ(*edited.messageList.at(9), *written->chatList[0]->messageList.at(9));
        write(written);  // the next case starts from the same file
    }
}
