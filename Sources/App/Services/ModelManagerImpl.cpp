#include "ModelManagerImpl.h"

#include "ChatListOrder.h"
#include "Dispatch/Clock.h"
#include "Dispatch/MainThread.h"
#include "Foundation/Log.h"

#include <algorithm>

namespace {

const char* const writeFailurePrefix = "Failed to write to Realm: ";

std::ptrdiff_t firstChatIndex(const ChatListModel& list, const std::string& chatId) {
    auto it = std::find_if(list.chatList.begin(), list.chatList.end(), [&](const ChatPtr& c) { return c->id == chatId; });
    return it == list.chatList.end() ? -1 : it - list.chatList.begin();
}

}  // namespace

VoidResult writeChatStore(const std::function<VoidResult(ChatHistoryStore::Transaction&)>& block) {
    auto store = ChatHistoryStore::openDefault();
    VoidResult result = store ? store.value()->write(block) : VoidResult(store.error());
    if (!result) oxulog::line(writeFailurePrefix + result.error().message);
    return result;
}

ModelManagerImpl& ModelManagerImpl::shared() {
    assertMainThread();
    static ModelManagerImpl instance(UserDefaultService::shared(), &RemoteConfigManagerImpl::shared());
    return instance;
}

ModelManagerImpl::ModelManagerImpl(UserDefaultService& userDefault, RemoteConfigManagerImpl* remoteConfigManager)
    : userDefault(userDefault), remoteConfigManager(remoteConfigManager) {
    loadInitialState();
}

void ModelManagerImpl::publishTutorList(const std::vector<TutorModel>& list) {
    if (remoteConfigManager) remoteConfigManager->allTutorListPublisher.accept(list);
}

void ModelManagerImpl::loadInitialState() {
    voiceConfigPublisher.accept(userDefault.voiceConfig());
    historyTaskPublisher.accept(userDefault.historyTask());

    auto store = ChatHistoryStore::openDefault();
    if (!store) {
        oxulog::warning("===> history chat unavailable: " + store.error().message);
        return;
    }
    if (const auto& aside = store.value()->setAside()) oxulog::warning("===> history chat: " + aside->message);
    auto list = currentChatList(store.value());
    if (!list) {
        oxulog::warning("===> history chat unavailable: " + list.error().message);
        return;
    }
    chatListPublisher.accept(list.value());
    oxulog::line("===> history chat: " + describe(*list.value()));
}

std::optional<ChatHistoryProblem> ModelManagerImpl::chatHistoryProblem() const {
    return ChatHistoryStore::defaultProblem();
}

// The stored list record "1". It is created when missing (a lost database, or the first-run flag
// kept while the file went), so that no change is dropped for want of it.
Result<ChatListSnapshot> ModelManagerImpl::currentChatList(const std::shared_ptr<ChatHistoryStore>& store) {
    auto read = store->readChatList(chatListId);
    if (!read) return read.error();
    if (read.value()) return *read.value();
    auto created = store->createChatListIfAbsent(chatListId);
    if (!created) return created.error();
    read = store->readChatList(chatListId);
    if (!read) return read.error();
    if (!read.value()) return Error{"ChatHistory", 2, "The chat list could not be created"};
    return *read.value();
}

VoidResult ModelManagerImpl::changeChatList(const std::function<void(ChatListModel& list)>& change) {
    assertMainThread();
    auto store = ChatHistoryStore::openDefault();
    if (!store) {
        oxulog::line(writeFailurePrefix + store.error().message);
        return store.error();
    }
    auto current = currentChatList(store.value());
    if (!current) {
        oxulog::line(writeFailurePrefix + current.error().message);
        return current.error();
    }
    ChatListModel next = *current.value();  // copies one pointer per chat, no chat content
    change(next);
    auto snapshot = makeChatList(std::move(next));
    return writeChatStore([&](ChatHistoryStore::Transaction& t) { return saveChatList(t, snapshot); });
}

VoidResult ModelManagerImpl::addMessage(const std::string& chatId, const MessageModel& message) {
    return changeChatList([&](ChatListModel& list) {
        auto index = firstChatIndex(list, chatId);
        if (index < 0) return;
        ChatModel chat = *list.chatList[static_cast<std::size_t>(index)];
        chat.messageList = chat.messageList.appending(makeMessage(message));
        chat.editedDate = Clock::nowSeconds();
        list.chatList[static_cast<std::size_t>(index)] = makeChat(std::move(chat));
        chatlistorder::sortAfterChange(list.chatList, static_cast<std::size_t>(index));
    });
}

VoidResult ModelManagerImpl::editMessage(const std::string& chatId, const MessageModel& message) {
    return changeChatList([&](ChatListModel& list) {
        auto index = firstChatIndex(list, chatId);
        if (index < 0) return;
        ChatModel chat = *list.chatList[static_cast<std::size_t>(index)];
        const MessageListPtr messages = chat.messageList.load();
        auto found = std::find_if(messages->begin(), messages->end(), [&](const MessagePtr& m) { return m->id == message.id; });
        if (found == messages->end()) return;
        const auto kept = static_cast<std::size_t>(found - messages->begin());
        chat.messageList = chat.messageList.keepingFirst(kept).appending(makeMessage(message));
        chat.editedDate = Clock::nowSeconds();
        list.chatList[static_cast<std::size_t>(index)] = makeChat(std::move(chat));
        chatlistorder::sortAfterChange(list.chatList, static_cast<std::size_t>(index));
    });
}

VoidResult ModelManagerImpl::deleteChat(const std::string& chatId) {
    return changeChatList([&](ChatListModel& list) {
        auto index = firstChatIndex(list, chatId);
        if (index >= 0) list.chatList.erase(list.chatList.begin() + index);
    });
}

VoidResult ModelManagerImpl::renameChat(const std::string& chatId, const std::string& title) {
    return changeChatList([&](ChatListModel& list) {
        auto index = firstChatIndex(list, chatId);
        if (index < 0) return;
        ChatModel chat = *list.chatList[static_cast<std::size_t>(index)];
        oxulog::line("chat model 1: " + describe(chat));
        chat.title = title;
        chat.editedDate = Clock::nowSeconds();
        list.chatList[static_cast<std::size_t>(index)] = makeChat(std::move(chat));
        chatlistorder::sortAfterChange(list.chatList, static_cast<std::size_t>(index));
    });
}

VoidResult ModelManagerImpl::saveChatList(ChatHistoryStore::Transaction& transaction, const ChatListSnapshot& list) {
    if (auto r = transaction.saveChatList(list); !r) return r;
    // What was stored: equal to `list`, but reading its photos and cut chats from the file.
    transaction.afterCommit([this, saved = transaction.savedList()] { chatListPublisher.accept(saved); });
    return Unit{};
}

VoidResult ModelManagerImpl::saveChatListEntry(ChatHistoryStore::Transaction& transaction, const ChatListSnapshot& list,
                                               ModelManagerImpl& manager) {
    return manager.saveChatList(transaction, list);
}

void ModelManagerImpl::addTutor(const TutorModel& tutor) {
    assertMainThread();
    auto list = userDefault.tutorList();
    list.insert(list.begin(), tutor);
    userDefault.setTutorList(list);
    publishTutorList(userDefault.tutorList());
}

void ModelManagerImpl::updateTutor(const TutorModel& tutor) {
    assertMainThread();
    auto list = userDefault.tutorList();
    auto it = std::find_if(list.begin(), list.end(), [&](const TutorModel& t) { return t.id == tutor.id; });
    if (it != list.end()) *it = tutor;
    userDefault.setTutorList(list);
    publishTutorList(list);
}

void ModelManagerImpl::deleteTutor(const TutorModel& tutor) {
    assertMainThread();
    auto list = userDefault.tutorList();
    if (list.empty()) return;
    auto it = std::find_if(list.begin(), list.end(), [&](const TutorModel& t) { return t.id == tutor.id; });
    if (it != list.end()) list.erase(it);
    userDefault.setTutorList(list);
    publishTutorList(list);
}

void ModelManagerImpl::storeHistory(std::vector<UsageHistoryTaskModel> history) {
    assertMainThread();
    std::stable_sort(history.begin(), history.end(),
                     [](const auto& a, const auto& b) { return a.editedDate > b.editedDate; });
    userDefault.setHistoryTask(history);
    historyTaskPublisher.accept(history);
}

void ModelManagerImpl::recordTaskUsage(const std::string& tutorId, const std::string& taskId) {
    assertMainThread();
    auto history = userDefault.historyTask();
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
    if (list.chatList.size() > named) text += "; and " + std::to_string(list.chatList.size() - named) + " more";
    return text;
}
