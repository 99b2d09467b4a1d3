/*
 * Owns the chat list, tutor list, usage history, task edit list and voice config, and publishes
 * each through a relay. A chat list edit is a closure: changeChatList applies it to the stored
 * list and writes the result in one transaction. When the database reports busy, the manager
 * enters a held state. In that state changes are applied only to the published list and queued. A
 * retry timer with a doubling delay, or saveHeldChanges, later reopens the store, replays the
 * queue on the list the file holds and writes it; success ends the held state. Tutors, history and
 * voice config are written to UserDefaultService first and then published.
 */
#include "ModelManagerImpl.h"

#include "ChatListOrder.h"
#include "Dispatch/Clock.h"
#include "Dispatch/MainThread.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"

#include <algorithm>

namespace {

const char* const writeFailurePrefix = "Failed to write to Realm: ";

// Gives the position of the first chat with this id, or -1 when none. For example, ids [a, b, a]
// searched for "a" give 0.
std::ptrdiff_t firstChatIndex(const ChatListModel& list, const std::string& chatId) {
    auto it = std::find_if(list.chatList.begin(), list.chatList.end(), [&](const ChatPtr& c) { return c->id == chatId; });
    return it == list.chatList.end() ? -1 : it - list.chatList.begin();
}

}  // namespace

// Opens the default store and runs block in one write transaction. An open failure becomes the
// result, and any failure is logged before it is returned.
VoidResult writeChatStore(const std::function<VoidResult(ChatHistoryStore::Transaction&)>& block) {
    auto store = ChatHistoryStore::openDefault();
    VoidResult result = store ? store.value()->write(block) : VoidResult(store.error());
    if (!result) oxulog::line(writeFailurePrefix + result.error().message);
    return result;
}

ModelManagerImpl& ModelManagerImpl::shared() {
    assertMainThread();
    // Built on the first call, which must come from the main thread; the constructor publishes the
    // stored state.
    static ModelManagerImpl instance(UserDefaultService::shared(), &RemoteConfigManagerImpl::shared());
    return instance;
}

ModelManagerImpl::ModelManagerImpl(UserDefaultService& userDefault, RemoteConfigManagerImpl* remoteConfigManager)
    : userDefault(userDefault), remoteConfigManager(remoteConfigManager) {
    loadInitialState();
}

void ModelManagerImpl::publishTutorList(const std::vector<TutorModel>& list) {
    // Without a config manager, tutor changes are stored but no list is published.
    if (remoteConfigManager) remoteConfigManager->allTutorListPublisher.accept(list);
}

ModelManagerImpl::~ModelManagerImpl() {
    // A pending retry's closure captures this, so it is cancelled here.
    if (heldHistory) heldHistory->retry.dispose();
}

void ModelManagerImpl::loadInitialState() {
    voiceConfigPublisher.accept(userDefault.voiceConfig());
    historyTaskPublisher.accept(userDefault.historyTask());
    loadChatHistory();
}

void ModelManagerImpl::loadChatHistory() {
    assertMainThread();
    // Nothing of a locked file is known yet: the screens start from an empty list, and what the
    // file holds joins it once it is free.
    auto unavailable = [this](const Error& error) {
        oxulog::warning("===> history chat unavailable: " + error.message);
        // Only a busy database leads to the held state. Any other failure is logged and leaves the
        // chat list publisher as it was.
        if (!objectstore::Database::isBusy(error)) return;
        // The empty list is published before holding because hold copies the published list for
        // each change.
        chatListPublisher.accept(makeChatList(ChatListModel(chatListId, {})));
        holdChatHistory(error);
    };
    auto store = ChatHistoryStore::openDefault();
    if (!store) return unavailable(store.error());
    // A result from setAside is only logged, and loading goes on.
    if (const auto& aside = store.value()->setAside()) oxulog::warning("===> history chat: " + aside->message);
    auto list = currentChatList(store.value());
    if (!list) return unavailable(list.error());
    chatListPublisher.accept(list.value());
    oxulog::line("===> history chat: " + describe(*list.value()));
    // A program in a write transaction still lets the file be read: an empty write finds it now,
    // not at the first message.
    if (auto writable = store.value()->write([](ChatHistoryStore::Transaction&) -> VoidResult { return Unit{}; });
        !writable) {
        oxulog::warning("===> history chat not writable: " + writable.error().message);
        // The list was read and published, yet a busy write still sends later changes to the held
        // state.
        if (objectstore::Database::isBusy(writable.error())) holdChatHistory(writable.error());
    }
}

std::optional<ChatHistoryProblem> ModelManagerImpl::chatHistoryProblem() const {
    // While held, the problem is reported as locked, with the error that started the held state.
    // Otherwise the store's own check decides.
    if (heldHistory)
        return ChatHistoryProblem{ChatHistoryProblem::Kind::locked, ChatHistoryStore::defaultPath(), heldHistory->error};
    return ChatHistoryStore::defaultProblem();
}

void ModelManagerImpl::holdChatHistory(const Error& error) {
    // Entered only once: later busy errors keep the first error and the retry already scheduled.
    if (heldHistory) return;
    heldHistory.emplace();
    heldHistory->error = error;
    scheduleChatHistoryRetry();
}

void ModelManagerImpl::hold(const ChatListChange& change) {
    // The change shows on screen at once through the published list, and is queued so it can be
    // replayed on the file later. The held state must exist before this is called.
    ChatListModel next = *chatListPublisher.value();
    change(next);
    heldHistory->changes.push_back(change);
    chatListPublisher.accept(makeChatList(std::move(next)));
}

void ModelManagerImpl::scheduleChatHistoryRetry() {
    const double delay = heldHistory->nextRetryDelay;
    // The delay doubles on each schedule up to chatHistoryRetryInterval. A first delay d gives d,
    // 2d, 4d and so on until the cap, then the cap each time.
    heldHistory->nextRetryDelay = std::min(2 * delay, chatHistoryRetryInterval);
    heldHistory->retry = Schedulers::main()->scheduleAfter(delay, [this] { retryChatHistory(); });
}

void ModelManagerImpl::retryChatHistory() {
    assertMainThread();
    if (!heldHistory) return;
    // Each retry waits on the lock for at most chatHistoryRetryWait, or less if the usual busy
    // timeout is shorter, which bounds how long the main thread blocks.
    if (tryChatHistory(std::min(ChatHistoryStore::busyTimeout(), chatHistoryRetryWait))) return;
    scheduleChatHistoryRetry();
}

VoidResult ModelManagerImpl::saveHeldChanges(std::chrono::milliseconds patience) {
    assertMainThread();
    // With nothing held there is nothing to save, and the call succeeds.
    if (!heldHistory) return Unit{};
    return tryChatHistory(patience);
}

// One try at taking up the held history with this patience; the held state ends when it works.
VoidResult ModelManagerImpl::tryChatHistory(std::chrono::milliseconds patience) {
    const auto usual = ChatHistoryStore::busyTimeout();
    ChatHistoryStore::setBusyTimeout(patience);
    const VoidResult taken = takeUpChatHistory();
    // The patience applies only to this try; the usual timeout is restored whatever the result.
    ChatHistoryStore::setBusyTimeout(usual);
    if (!taken) {
        // A failure with the same message as the last one is not logged again, so repeated retries
        // do not flood the log.
        if (taken.error().message != heldHistory->lastFailure) {
            heldHistory->lastFailure = taken.error().message;
            oxulog::warning("===> history chat still held: " + taken.error().message);
        }
        return taken;
    }
    // On success the timer is cancelled and the held state ends along with its queue. The list
    // published after the commit is the file's list with the queue applied.
    heldHistory->retry.dispose();
    heldHistory.reset();
    oxulog::line("===> history chat: " + describe(*chatListPublisher.value()));
    return taken;
}

// The held changes are made again on the list the file holds, which the screens may not have
// seen (it could not be read), so that what it held and what was sent meanwhile are both kept.
VoidResult ModelManagerImpl::takeUpChatHistory() {
    auto store = ChatHistoryStore::openDefault();
    if (!store) return store.error();
    auto current = currentChatList(store.value());
    if (!current) return current.error();
    ChatListModel next = *current.value();
    // Changes are replayed in the order they were made.
    for (const auto& change : heldHistory->changes) change(next);
    auto snapshot = makeChatList(std::move(next));
    // Written even when nothing was held: the write is what shows that the lock has gone.
    return store.value()->write([&](ChatHistoryStore::Transaction& t) { return saveChatList(t, snapshot); });
}

// The stored list record "1". It is created when missing (a lost database, or the first-run flag
// kept while the file went), so that no change is dropped for want of it.
Result<ChatListSnapshot> ModelManagerImpl::currentChatList(const std::shared_ptr<ChatHistoryStore>& store) {
    auto read = store->readChatList(chatListId);
    if (!read) return read.error();
    // When the record is found, it is returned without any write.
    if (read.value()) return *read.value();
    auto created = store->createChatListIfAbsent(chatListId);
    if (!created) return created.error();
    read = store->readChatList(chatListId);
    if (!read) return read.error();
    // A read that still finds nothing after creation is returned as an error.
    if (!read.value()) return Error{"ChatHistory", 2, "The chat list could not be created"};
    return *read.value();
}

VoidResult ModelManagerImpl::changeChatList(const ChatListChange& change) {
    assertMainThread();
    // While held, a change goes only to memory and the queue; the file is not touched.
    if (heldHistory) {
        hold(change);
        return Unit{};
    }
    auto store = ChatHistoryStore::openDefault();
    if (!store) {
        oxulog::line(writeFailurePrefix + store.error().message);
        // A busy failure switches to the held state and still reports success. Any other error is
        // returned and the change is lost.
        return refused(store.error(), change);
    }
    auto current = currentChatList(store.value());
    if (!current) {
        oxulog::line(writeFailurePrefix + current.error().message);
        return refused(current.error(), change);
    }
    ChatListModel next = *current.value();  // copies one pointer per chat, no chat content
    change(next);
    auto snapshot = makeChatList(std::move(next));
    // saveChatList publishes only after the commit, so the screens change only when the write
    // succeeded.
    auto written = writeChatStore([&](ChatHistoryStore::Transaction& t) { return saveChatList(t, snapshot); });
    return written ? written : refused(written.error(), change);
}

VoidResult ModelManagerImpl::refused(const Error& error, const ChatListChange& change) {
    // Only busy errors are absorbed: the change is kept in memory and in the queue, and the caller
    // sees success.
    if (!objectstore::Database::isBusy(error)) return error;
    // This must come before hold, which appends to the held queue and so needs the held state to
    // exist.
    holdChatHistory(error);
    hold(change);
    return Unit{};
}

VoidResult ModelManagerImpl::addChat(const ChatModel& chat) {
    return changeChatList([chat](ChatListModel& list) {
        list.chatList.push_back(makeChat(chat));
        // Sorts newest first by editedDate. The sort is stable, so a new chat lands after existing
        // chats with the same date.
        std::stable_sort(list.chatList.begin(), list.chatList.end(),
                         [](const ChatPtr& a, const ChatPtr& b) { return a->editedDate > b->editedDate; });
    });
}

// The changes below take everything they need by value, and the time at the call: a held change
// is made again, later, on the list the file holds.
VoidResult ModelManagerImpl::addMessage(const std::string& chatId, const MessageModel& message) {
    return changeChatList([chatId, message, now = Clock::nowSeconds()](ChatListModel& list) {
        auto index = firstChatIndex(list, chatId);
        // A chat missing from the list the change meets, for example one deleted meanwhile, leaves
        // the list unchanged.
        if (index < 0) return;
        // The chat is copied and replaced by a new pointer rather than edited in place, so lists
        // already published keep pointing to the old chat.
        ChatModel chat = *list.chatList[static_cast<std::size_t>(index)];
        chat.messageList = chat.messageList.appending(makeMessage(message));
        chat.editedDate = now;
        list.chatList[static_cast<std::size_t>(index)] = makeChat(std::move(chat));
        chatlistorder::sortAfterChange(list.chatList, static_cast<std::size_t>(index));
    });
}

VoidResult ModelManagerImpl::editMessage(const std::string& chatId, const MessageModel& message) {
    return changeChatList([chatId, message, now = Clock::nowSeconds()](ChatListModel& list) {
        auto index = firstChatIndex(list, chatId);
        if (index < 0) return;
        ChatModel chat = *list.chatList[static_cast<std::size_t>(index)];
        const MessageListPtr messages = chat.messageList.load();
        auto found = std::find_if(messages->begin(), messages->end(), [&](const MessagePtr& m) { return m->id == message.id; });
        // A message id not found in the chat changes nothing.
        if (found == messages->end()) return;
        const auto kept = static_cast<std::size_t>(found - messages->begin());
        // Editing drops the message and every later one, then appends the edited version. For
        // example, editing m2 in [m1, m2, m3] leaves [m1, m2'].
        chat.messageList = chat.messageList.keepingFirst(kept).appending(makeMessage(message));
        chat.editedDate = now;
        list.chatList[static_cast<std::size_t>(index)] = makeChat(std::move(chat));
        chatlistorder::sortAfterChange(list.chatList, static_cast<std::size_t>(index));
    });
}

VoidResult ModelManagerImpl::deleteChat(const std::string& chatId) {
    return changeChatList([chatId](ChatListModel& list) {
        auto index = firstChatIndex(list, chatId);
        // Only the first chat with the id is removed; an unknown id changes nothing.
        if (index >= 0) list.chatList.erase(list.chatList.begin() + index);
    });
}

VoidResult ModelManagerImpl::renameChat(const std::string& chatId, const std::string& title) {
    return changeChatList([chatId, title, now = Clock::nowSeconds()](ChatListModel& list) {
        auto index = firstChatIndex(list, chatId);
        if (index < 0) return;
        ChatModel chat = *list.chatList[static_cast<std::size_t>(index)];
        oxulog::line("chat model 1: " + describe(chat));
        chat.title = title;
        chat.editedDate = now;
        list.chatList[static_cast<std::size_t>(index)] = makeChat(std::move(chat));
        chatlistorder::sortAfterChange(list.chatList, static_cast<std::size_t>(index));
    });
}

VoidResult ModelManagerImpl::saveChatList(ChatHistoryStore::Transaction& transaction, const ChatListSnapshot& list) {
    // A failed save returns its error and queues no publish.
    if (auto r = transaction.saveChatList(list); !r) return r;
    // What was stored: equal to `list`, but reading its photos and cut chats from the file.
    transaction.afterCommit([this, saved = transaction.savedList()] { chatListPublisher.accept(saved); });
    return Unit{};
}

VoidResult ModelManagerImpl::saveChatListEntry(ChatHistoryStore::Transaction& transaction, const ChatListSnapshot& list,
                                               ModelManagerImpl& manager) {
    // Forwards to the instance method on the given manager.
    return manager.saveChatList(transaction, list);
}

void ModelManagerImpl::addTutor(const TutorModel& tutor) {
    assertMainThread();
    auto list = userDefault.tutorList();
    // New tutors go to the front.
    list.insert(list.begin(), tutor);
    userDefault.setTutorList(list);
    // What is published is the list read back from storage after the write.
    publishTutorList(userDefault.tutorList());
}

void ModelManagerImpl::updateTutor(const TutorModel& tutor) {
    assertMainThread();
    auto list = userDefault.tutorList();
    auto it = std::find_if(list.begin(), list.end(), [&](const TutorModel& t) { return t.id == tutor.id; });
    // An unknown id still writes the list back unchanged and republishes it.
    if (it != list.end()) *it = tutor;
    userDefault.setTutorList(list);
    publishTutorList(list);
}

void ModelManagerImpl::deleteTutor(const TutorModel& tutor) {
    assertMainThread();
    auto list = userDefault.tutorList();
    // An empty stored list leads to no write and no publish.
    if (list.empty()) return;
    auto it = std::find_if(list.begin(), list.end(), [&](const TutorModel& t) { return t.id == tutor.id; });
    if (it != list.end()) list.erase(it);
    userDefault.setTutorList(list);
    publishTutorList(list);
}

void ModelManagerImpl::storeHistory(std::vector<UsageHistoryTaskModel> history) {
    assertMainThread();
    // Sorts newest first; the stable sort keeps the order of entries with equal dates.
    std::stable_sort(history.begin(), history.end(),
                     [](const auto& a, const auto& b) { return a.editedDate > b.editedDate; });
    userDefault.setHistoryTask(history);
    historyTaskPublisher.accept(history);
}

void ModelManagerImpl::recordTaskUsage(const std::string& tutorId, const std::string& taskId) {
    assertMainThread();
    auto history = userDefault.historyTask();
    // Entries are matched by task id alone; tutorId is set only when a new entry is made.
    auto it = std::find_if(history.begin(), history.end(), [&](const auto& e) { return e.taskId == taskId; });
    if (it != history.end()) {
        it->count += 1;
        it->editedDate = Clock::nowSeconds();
    } else {
        history.push_back(UsageHistoryTaskModel{tutorId, taskId, Clock::nowSeconds(), 1});
    }
    storeHistory(std::move(history));
}

void ModelManagerImpl::removeTutorHistory(const std::string& tutorId) {
    auto history = userDefault.historyTask();
    std::erase_if(history, [&](const auto& e) { return e.tutorId == tutorId; });
    storeHistory(std::move(history));
}

void ModelManagerImpl::removeTaskHistory(const std::vector<std::string>& taskIds) {
    auto history = userDefault.historyTask();
    std::erase_if(history, [&](const auto& e) { return std::find(taskIds.begin(), taskIds.end(), e.taskId) != taskIds.end(); });
    storeHistory(std::move(history));
}

void ModelManagerImpl::deleteEditingTask(const TaskModel& task) {
    // The edit list lives only in its publisher, so nothing is stored. An unknown task publishes
    // nothing.
    auto tasks = taskEditListPublisher.value();
    auto it = std::find_if(tasks.begin(), tasks.end(), [&](const TaskModel& t) { return t.id == task.id; });
    if (it == tasks.end()) return;
    tasks.erase(it);
    taskEditListPublisher.accept(tasks);
}

rx::Observable<VoiceConfigModel> ModelManagerImpl::voiceConfigObservable() const {
    return voiceConfigPublisher.asObservable();
}

VoiceConfigModel ModelManagerImpl::voiceConfig() const { return voiceConfigPublisher.value(); }

void ModelManagerImpl::setVoiceConfig(const VoiceConfigModel& config) {
    // The config is stored before it is published, so a subscriber that reads storage sees the new
    // value.
    userDefault.setVoiceConfig(config);
    voiceConfigPublisher.accept(config);
}

std::string ModelManagerImpl::describe(const ChatModel& chat) {
    // Counts only: printing a picture's size would mean reading the chat's messages.
    return chat.id + ": " + std::to_string(chat.messageList.size()) + " messages";
}

std::string ModelManagerImpl::describe(const ChatListModel& list) {
    // Ids only: counting a chat's messages reads the file, and a launch reads no message.
    std::string text = std::to_string(list.chatList.size()) + " chats";
    // The newest few are named; a long history would otherwise flood the console.
    constexpr std::size_t named = 10;
    for (std::size_t i = 0; i < list.chatList.size() && i < named; ++i) text += (i ? ", " : "; ") + list.chatList[i]->id;
    // For example, 13 chats give "13 chats; " followed by ten ids and "; and 3 more".
    if (list.chatList.size() > named) text += "; and " + std::to_string(list.chatList.size() - named) + " more";
    return text;
}
