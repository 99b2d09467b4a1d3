#pragma once

#include "ChatHistoryStore.h"
#include "ModelManager.h"
#include "Models/ChatListModel.h"
#include "Models/TaskModel.h"
#include "Models/TutorModel.h"
#include "Models/UsageHistoryTaskModel.h"
#include "Models/VoiceConfigModel.h"
#include "Reactive/Rx.h"
#include "RemoteConfigManagerImpl.h"
#include "UserDefaultService.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Runs block in one write transaction of the chat-history database. A failure to open or to
// commit is printed ("Failed to write to Realm: " and the error) and returned; work registered
// with the transaction's afterCommit() runs only after a successful commit.
VoidResult writeChatStore(const std::function<VoidResult(ChatHistoryStore::Transaction&)>& block);

// The app-wide data and state manager: the tutor list and the task-usage history (settings
// store), the working task list of the tutor editor, the chat history (its database), the voice
// setting and the tab-bar popup signal. Every change is stored first and published after the
// store took it; a change the store refused is not published and comes back as an Error (but
// see the held history below).
//
// chatListPublisher carries the list record "1" as a shared immutable snapshot (see
// ChatListModel): subscribers share it, never copy it, and read its chatList, which is sorted by
// editedDate, newest first. Main thread only.
//
// While another program holds the chat-history file locked (found at launch, or by a change the
// file refused as busy), the history is held: changes to the chat list are kept in memory, in
// order, and published as made, and the file is tried again: first after
// chatHistoryFirstRetryDelay seconds, so that a brief lock passes unnoticed, then twice as long
// after each failed try, up to every chatHistoryRetryInterval seconds. The first time it takes a
// write, the held changes are made, in order, to the list the file holds, stored, and the stored
// list published; nothing is held after that.
class ModelManagerImpl : public ModelManager {
public:
    static inline const std::string chatListId = "1";
    static constexpr double chatHistoryFirstRetryDelay = 0.5;
    static constexpr double chatHistoryRetryInterval = 5.0;
    // How long a retry waits for the lock: it comes again anyway, and a longer wait would stall
    // the screens.
    static constexpr std::chrono::milliseconds chatHistoryRetryWait{100};

    static ModelManagerImpl& shared();
    // remoteConfigManager owns allTutorListPublisher, where changed tutor lists are published;
    // without one (tests of other parts) tutor changes are only stored.
    explicit ModelManagerImpl(UserDefaultService& userDefault, RemoteConfigManagerImpl* remoteConfigManager = nullptr);
    ~ModelManagerImpl() override;
    ModelManagerImpl(const ModelManagerImpl&) = delete;
    ModelManagerImpl& operator=(const ModelManagerImpl&) = delete;

    UserDefaultService& userDefault;
    RemoteConfigManagerImpl* remoteConfigManager;

    rx::BehaviorRelay<std::vector<TaskModel>> taskEditListPublisher{{}};
    rx::BehaviorRelay<std::vector<UsageHistoryTaskModel>> historyTaskPublisher{{}};
    rx::BehaviorRelay<ChatListSnapshot> chatListPublisher{makeChatList(ChatListModel(chatListId, {}))};
    rx::BehaviorRelay<bool> hasChatHomePublisher{false};
    rx::BehaviorRelay<VoiceConfigModel> voiceConfigPublisher{VoiceConfigModel{"alloy", false}};
    rx::BehaviorRelay<bool> showTabbarPopupPublisher{false};

    // What is wrong with the chat-history file: kept aside (an empty history started instead),
    // written by a newer version (nothing can be saved), or locked by another program (changes
    // are held, see above). The screens tell the person once.
    std::optional<ChatHistoryProblem> chatHistoryProblem() const;
    // Reads the chat history as at launch and publishes its list, and makes sure the file takes
    // writes: a lock found on the way holds the history. Run by the constructor.
    void loadChatHistory();
    bool isChatHistoryHeld() const { return heldHistory.has_value(); }
    // The changes kept in memory while the history is held, none otherwise.
    std::size_t heldChangeCount() const { return heldHistory ? heldHistory->changes.size() : 0; }
    // One more try at the file for the held changes, waiting up to `patience` for the lock (on the
    // calling thread), as the retries do; for the end of the run, when no retry comes any more.
    // Succeeds when nothing is held, or once the held changes are stored; else the file's error.
    VoidResult saveHeldChanges(std::chrono::milliseconds patience);

    // Tutors (setting "tutorList").
    void addTutor(const TutorModel& tutor);
    void updateTutor(const TutorModel& tutor);
    void deleteTutor(const TutorModel& tutor);

    // Task usage (setting "historyTask"), kept newest first.
    void recordTaskUsage(const std::string& tutorId, const std::string& taskId);
    void removeTutorHistory(const std::string& tutorId);
    void removeTaskHistory(const std::vector<std::string>& taskIds);

    void deleteEditingTask(const TaskModel& task);

    // Chats of the list record "1". An id that matches no chat is no error: the unchanged list is
    // stored and published again. The error of a failed write comes back (and was printed); a
    // change refused because the file is locked is held instead, and is no error.
    VoidResult addChat(const ChatModel& chat);
    VoidResult addMessage(const std::string& chatId, const MessageModel& message);
    VoidResult editMessage(const std::string& chatId, const MessageModel& message);
    VoidResult deleteChat(const std::string& chatId);
    VoidResult renameChat(const std::string& chatId, const std::string& title);

    // Stores the list record in the open transaction and publishes it once that has committed.
    VoidResult saveChatList(ChatHistoryStore::Transaction& transaction, const ChatListSnapshot& list);
    // The same operation as the home and history screens name it.
    static VoidResult saveChatListEntry(ChatHistoryStore::Transaction& transaction, const ChatListSnapshot& list,
                                        ModelManagerImpl& manager);

    rx::Observable<VoiceConfigModel> voiceConfigObservable() const override;
    VoiceConfigModel voiceConfig() const override;
    void setVoiceConfig(const VoiceConfigModel& config) override;

    // The short printed form of a history (chat count and the newest ids; it reads no message)
    // and of one chat (id and message count).
    static std::string describe(const ChatListModel& list);
    static std::string describe(const ChatModel& chat);

private:
    using ChatListChange = std::function<void(ChatListModel& list)>;
    struct HeldHistory {
        Error error;  // what the file first answered
        std::vector<ChatListChange> changes;
        rx::Disposable retry;
        double nextRetryDelay = chatHistoryFirstRetryDelay;
        std::string lastFailure;  // of the retries, printed once
    };

    void loadInitialState();
    Result<ChatListSnapshot> currentChatList(const std::shared_ptr<ChatHistoryStore>& store);
    VoidResult changeChatList(const ChatListChange& change);
    // A change the file refused: held when it was locked, else the error comes back.
    VoidResult refused(const Error& error, const ChatListChange& change);
    void holdChatHistory(const Error& error);
    void hold(const ChatListChange& change);
    void scheduleChatHistoryRetry();
    void retryChatHistory();
    VoidResult tryChatHistory(std::chrono::milliseconds patience);
    VoidResult takeUpChatHistory();
    void storeHistory(std::vector<UsageHistoryTaskModel> history);
    void publishTutorList(const std::vector<TutorModel>& list);

    std::optional<HeldHistory> heldHistory;
};
