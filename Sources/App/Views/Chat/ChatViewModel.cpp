/*
 * Does the data work behind the chat screen. It builds the model id, system prompt and message
 * history that the API client asks for by chat id. It stores the user's messages, scaling any
 * photo off the main thread first. It turns chat replies into stored assistant messages after the
 * model version's delay, and passes image-prompt answers to the image chain. One shared instance
 * is created on the main thread and installed as the chat source. Request callbacks hold a
 * shared_ptr to the view model, while the screen's callbacks are wrapped with whileAlive on the
 * caller's context. Chats are found by id in the model manager's published list, and versions and
 * tasks in the remote config.
 */
#include "ChatViewModel.h"

#include "ChatImageChain.h"
#include "ChatReplyReader.h"

#include "Services/APIClient.h"
#include "Services/ChatHistoryStore.h"
#include "Services/ImageService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UnstoredMessages.h"
#include "Services/UserDefaultService.h"
#include "Views/Components/ViewHelpers.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/MainThread.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Foundation/LogText.h"

#include <algorithm>

namespace {

// An empty pattern returns the text unchanged, because find would otherwise match at every
// position. The search resumes after the inserted text, so replacing "x" with "xx" in "ax" gives
// "axx" and stops instead of matching the new x.
std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    if (what.empty()) return text;
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size())) {
        text.replace(pos, what.size(), with);
    }
    return text;
}

bool isWebAddress(const std::string& text) { return canOpenURLString(QString::fromStdString(text)); }

// Reads the assistant's answer from a chat response. A failed answer goes to the completion; a
// good one to onAnswer.
template <typename Completion, typename OnAnswer>
void withAnswer(const JsonResponse& response, const ChatViewModel& viewModel, const Completion& completion,
                OnAnswer onAnswer) {
    // The reader falls back to the view model's defaultError. A failed answer reaches the
    // completion only if one was given, and onAnswer is then skipped.
    auto answer = ChatReplyReader::answer(response, viewModel.defaultError);
    if (!answer.ok()) {
        if (completion) completion(answer.error());
        return;
    }
    onAnswer(answer.value());
}

}  // namespace

// Only references are stored, so both managers must outlive the view model.
ChatViewModel::ChatViewModel(ModelManagerImpl& modelManager, RemoteConfigManagerImpl& remoteConfigManager)
    : modelManager(modelManager), remoteConfigManager(remoteConfigManager) {}

// Creates the shared instance on the first call, which must be on the main thread, and installs it
// as the API client's chat source. The same pointer is returned on every call after that.
std::shared_ptr<ChatViewModel> ChatViewModel::shared() {
    assertMainThread();
    static std::shared_ptr<ChatViewModel> instance = [] {
        auto vm = make();
        vm->installAsChatSource();
        return vm;
    }();
    return instance;
}

std::shared_ptr<ChatViewModel> ChatViewModel::make() {
    return make(ModelManagerImpl::shared(), RemoteConfigManagerImpl::shared());
}

// The view model is owned by a shared_ptr from the start, so the shared_from_this calls below have
// an owner.
std::shared_ptr<ChatViewModel> ChatViewModel::make(ModelManagerImpl& modelManager, RemoteConfigManagerImpl& remoteConfigManager) {
    assertMainThread();
    return std::shared_ptr<ChatViewModel>(new ChatViewModel(modelManager, remoteConfigManager));
}

// Returns the first chat with a matching id in the published snapshot, or null.
ChatPtr ChatViewModel::findChat(const std::string& chatId) const {
    const ChatListSnapshot list = modelManager.chatListPublisher.value();
    for (const auto& chat : list->chatList) {
        if (chat->id == chatId) return chat;
    }
    return nullptr;
}

// Finds the remote config version whose id equals the chat's modelID.
std::optional<ModelVersionModel> ChatViewModel::modelVersion(const ChatModel& chat) const {
    for (const auto& version : remoteConfigManager.modelConfigPublisher.value().versions) {
        if (version.id == chat.modelID) return version;
    }
    return std::nullopt;
}

// A task id that is set but empty counts as no task.
bool ChatViewModel::hasTask(const ChatModel& chat) { return chat.taskID && !chat.taskID->empty(); }

// Searches every tutor's task list and returns the first task whose id matches.
std::optional<TaskModel> ChatViewModel::task(const ChatModel& chat) const {
    if (!hasTask(chat)) return std::nullopt;
    for (const auto& tutor : remoteConfigManager.allTutorListPublisher.value()) {
        for (const auto& t : tutor.taskList) {
            if (t.id == *chat.taskID) return t;
        }
    }
    return std::nullopt;
}

// Uses the chat's own model version if there is one, and otherwise the global current version. If
// there is no current version, the result is an empty string.
std::string ChatViewModel::modelId(const std::string& chatId) const {
    const std::string fallback = currentModelVersion ? currentModelVersion->model.id : std::string();
    const ChatPtr chat = findChat(chatId);
    if (!chat) return fallback;
    const auto version = modelVersion(*chat);
    return version ? version->model.id : fallback;
}

// Joins two parts with a space: the version's system_prompt, then the tutor's basePrompt from user
// defaults. If no tutor matches, the remote conversation with that id supplies its systemMessage
// instead. An unknown chat gives "", but a known chat with neither part gives " ".
std::string ChatViewModel::systemPrompt(const std::string& chatId) const {
    const ChatPtr chat = findChat(chatId);
    if (!chat) return "";
    const auto version = modelVersion(*chat);
    const std::string first = version ? version->system_prompt : std::string();
    std::string second;
    const auto tutors = userDefault.tutorList();
    auto tutor = std::find_if(tutors.begin(), tutors.end(), [&](const TutorModel& t) { return t.id == chat->tutorID; });
    if (tutor != tutors.end()) {
        second = tutor->basePrompt;
    } else {
        const auto conversations = remoteConfigManager.conversationPublisher.value();
        auto conversation = std::find_if(conversations.begin(), conversations.end(),
                                         [&](const ConversationModel& c) { return c.id == chat->tutorID; });
        if (conversation != conversations.end()) second = conversation->systemMessage;
    }
    oxulog::line("===> system prompt 1: " + oxulog::clipped(first));
    oxulog::line("===> system prompt 2: " + oxulog::clipped(second));
    return first + " " + second;
}

// With a task prompt "Summarize" and text "hi", the result is Summarize. """hi""". Without a chat
// or task, the text is returned unchanged.
std::string ChatViewModel::wrapTaskPrompt(const std::string& text, const std::string& chatId) const {
    const ChatPtr chat = findChat(chatId);
    if (!chat) return text;
    const auto found = task(*chat);
    if (!found) return text;
    return found->prompt + ". \"\"\"" + text + "\"\"\"";
}

// Every placeholder in the remote template is replaced by the chat's task prompt, or by the word
// "task" if there is none.
std::string ChatViewModel::greetingPrompt(const std::string& chatId) const {
    const ChatPtr chat = findChat(chatId);
    const auto found = chat ? task(*chat) : std::nullopt;
    return replaceAll(remoteConfigManager.taskFirstMessagePublisher.value(), "replace_task_prompt",
                      found ? found->prompt : std::string("task"));
}

// The history is the chat's message list snapshot at the time of the call, copied as role, content
// and image. An unknown chat still gets a model id and prompt, but no messages.
APIChatContext ChatViewModel::chatContext(const std::string& chatId) const {
    APIChatContext context;
    context.modelId = modelId(chatId);
    context.systemPrompt = systemPrompt(chatId);
    if (const ChatPtr chat = findChat(chatId)) {
        std::vector<APIChatMessage> messages;
        const MessageListPtr stored = chat->messageList.load();
        messages.reserve(stored->size());
        for (const auto& m : *stored) messages.push_back({m->role, m->content, m->image});
        context.messages = std::move(messages);
    }
    std::weak_ptr<const ChatViewModel> weak = std::static_pointer_cast<const ChatViewModel>(shared_from_this());
    // The wrap holds only a weak pointer: once the view model is gone, the text passes through
    // unwrapped.
    context.wrapTaskPrompt = [weak, chatId](const std::string& text) {
        auto self = weak.lock();
        return self ? self->wrapTaskPrompt(text, chatId) : text;
    };
    return context;
}

void ChatViewModel::installAsChatSource() {
    std::weak_ptr<ChatViewModel> weak = std::static_pointer_cast<ChatViewModel>(shared_from_this());
    // Captured weakly. If the view model has been destroyed, the client gets a context with only
    // the current model id.
    APIClient::setChatSource([weak](const std::string& chatId) {
        if (auto self = weak.lock()) return self->chatContext(chatId);
        APIChatContext context;
        if (currentModelVersion) context.modelId = currentModelVersion->model.id;
        return context;
    });
}

// Empty text is refused with an error even if a photo is attached, and nothing is stored. Without
// a photo, the message is stored at once on the main thread.
void ChatViewModel::addUserMessage(const std::string& text, const std::optional<QImage>& photo, const std::string& chatId,
                                   QObject* context, std::function<void()> scrollToBottomAfterDelay,
                                   MessageCompletion done) {
    assertMainThread();
    if (scrollToBottomAfterDelay) scrollToBottomAfterDelay = whileAlive(context, std::move(scrollToBottomAfterDelay));
    if (done) done = whileAlive(context, std::move(done));
    if (text.empty()) {
        oxulog::line("===> Add message 1");
        if (done) done(Error{"", -1, "There is no text to send."});
        return;
    }
    ModelManagerImpl& manager = modelManager;
    // If writing fails, done gets the error and no scroll happens. On success, the scroll is
    // scheduled first and done then receives the stored message.
    auto store = [&manager, chatId, scrollToBottomAfterDelay, done](MessageModel message) {
        if (auto written = manager.addMessage(chatId, message); !written) {
            if (done) done(written.error());
            return;
        }
        if (scrollToBottomAfterDelay) scrollToBottomAfterDelay();
        if (done) done(message);
    };
    if (!photo) {
        oxulog::line("===> Add message 2");
        store(MessageModel(uuid::upper(), "user", text, std::nullopt));
        return;
    }
    // Scaling and encoding a camera photo takes long enough to stall the screen: done off the
    // main thread. The view model waits for it even when its screen has gone.
    auto self = std::static_pointer_cast<ChatViewModel>(shared_from_this());
    // A null context ties the scaling callback to no screen, and the captured self keeps the view
    // model alive until it runs. A photo that fails to scale reports an error and stores nothing.
    ImageService().resizeToBase64Async(*photo, remoteConfigManager.maximumInputImageSizePublisher.value(), nullptr,
                                       [self, text, store, done, unstored = UnstoredMessages::take()](std::optional<std::string> image) {
                                           if (!image || image->empty()) {
                                               oxulog::line("===> Add message 3");
                                               if (done) done(Error{"", -1, "The photo could not be prepared for sending."});
                                               return;
                                           }
                                           oxulog::line("===> Add message 4: " + std::to_string(image->size()) + " chars of base64 PNG");
                                           store(MessageModel(uuid::upper(), "user", text, *image));
                                       });
}

void ChatViewModel::requestGreeting(const std::string& chatId, QObject* context, MessageCompletion completion) {
    assertMainThread();
    if (completion) completion = whileAlive(context, std::move(completion));
    const std::string greeting = greetingPrompt(chatId);
    oxulog::line("===> greetig: " + greeting);
    auto self = std::static_pointer_cast<ChatViewModel>(shared_from_this());
    // The greeting reply is handled like a chat reply and stored as an assistant message.
    APIClient::sendGreeting(greeting, chatId, [self, chatId, completion](const JsonResponse& response) {
        handleChatResponse(response, self, chatId, completion);
    });
}

void ChatViewModel::handleChatResponse(const JsonResponse& response, const std::shared_ptr<ChatViewModel>& viewModel,
                                       const std::string& chatId, MessageCompletion completion) {
    withAnswer(response, *viewModel, completion, [&](const std::string& answer) {
        viewModel->saveAssistantAnswer(chatId, answer, std::move(completion));
    });
}

void ChatViewModel::saveAssistantAnswer(const std::string& chatId, const std::string& answer, MessageCompletion completion) {
    assertMainThread();
    // An assistant text answer is stored with no image.
    storeAfterDelay(chatId, MessageModel(uuid::upper(), "assistant", answer, std::nullopt), std::move(completion));
}

void ChatViewModel::saveGeneratedImage(const std::string& chatId, const std::string& pictureURL, const std::string& prompt,
                                       MessageCompletion completion) {
    assertMainThread();
    // For a generated picture, the prompt becomes the content and the picture's address is stored
    // as the image.
    storeAfterDelay(chatId, MessageModel(uuid::upper(), "assistant", prompt, pictureURL), std::move(completion));
}

// Reads the chat's model version only to learn its reply delay. If the history store cannot be
// opened or read, or has no chat list record, the completion gets defaultError and nothing is
// stored.
void ChatViewModel::storeAfterDelay(const std::string& chatId, MessageModel message, MessageCompletion completion) {
    std::optional<ModelVersionModel> version;
    if (modelManager.isChatHistoryHeld()) {
        // The file is not asked while another program holds it: the published list has the chat.
        if (const ChatPtr chat = findChat(chatId)) version = modelVersion(*chat);
    } else {
        const Error failure = defaultError;
        auto fail = [&](const std::string& why) {
            oxulog::line("===> chat history unreadable: " + why);
            if (completion) completion(failure);
        };
        auto store = ChatHistoryStore::openDefault();
        if (!store) return fail(store.error().message);
        auto read = store.value()->readChatList(ModelManagerImpl::chatListId);
        if (!read) return fail(read.error().message);
        if (!read.value()) return fail("no chat list record");
        const ChatListSnapshot& list = *read.value();
        auto chat = std::find_if(list->chatList.begin(), list->chatList.end(), [&](const ChatPtr& c) { return c->id == chatId; });
        // A chat missing from the stored list leaves version empty, so the message is appended at
        // once.
        if (chat != list->chatList.end()) version = modelVersion(**chat);
    }

    // The delayed step holds the manager and the message, not the view model: a reply that
    // arrives after its screen has gone is still stored.
    ModelManagerImpl& manager = modelManager;
    auto append = [&manager, chatId, message = std::move(message), completion] {
        auto written = manager.addMessage(chatId, message);
        if (!completion) return;
        if (written) completion(message);
        else completion(written.error());
    };
    if (!version) {
        append();
        return;
    }
    oxulog::line("===> delay load result time: " + std::to_string(version->delay));
    // A negative delay is clamped to zero, so a version delay of -3 schedules the append
    // immediately.
    Schedulers::main()->scheduleAfter(static_cast<double>(std::max<std::int64_t>(0, version->delay)), append);
}

void ChatViewModel::handleImagePromptResponse(const JsonResponse& response, const std::shared_ptr<ChatViewModel>& viewModel,
                                              const std::string& chatId, ImageCompletion completion) {
    // The answer is kept as outputImagePrompt before the image chain starts with it.
    withAnswer(response, *viewModel, completion, [&](const std::string& answer) {
        viewModel->outputImagePrompt = answer;
        ChatImageChain::start(viewModel, chatId, answer, std::move(completion));
    });
}

Result<std::string> ChatViewModel::pollImageStatus(const GetGenerateArayResultModel& state, const Error& defaultError) {
    // Only a succeeded state whose first output is a web address counts. Every other status,
    // including states still in progress, gives defaultError.
    if (state.status == "succeeded" && state.output && !state.output->empty() && isWebAddress(state.output->front())) {
        return state.output->front();
    }
    return defaultError;
}

// Keeps only chats with no tutor, newest edit first, limited to five.
std::vector<ChatPtr> ChatViewModel::recentChats() const {
    std::vector<ChatPtr> chats;
    for (const auto& chat : modelManager.chatListPublisher.value()->chatList) {
        if (chat->tutorID.empty()) chats.push_back(chat);
    }
    sortChatsByEditedDate(chats);
    if (chats.size() > 5) chats.resize(5);
    return chats;
}

void ChatViewModel::sortChatsByEditedDate(std::vector<ChatPtr>& chats) {
    // stable_sort leaves chats with equal edited dates in the order of the list.
    std::stable_sort(chats.begin(), chats.end(), [](const ChatPtr& a, const ChatPtr& b) { return a->editedDate > b->editedDate; });
}

std::optional<std::string> ChatViewModel::imageSource(const MessageModel& message) {
    // A stored image is a photo's base64 text (which has no ':') or a picture's address; any
    // other scheme is not a picture.
    if (message.image.hasText()) {
        const std::optional<std::string> image = message.image.text();
        if (image && !image->empty() && (isWebAddress(*image) || image->find(':') == std::string::npos)) return image;
    }
    // Only system or assistant messages use their content as a picture address, so a URL written
    // by the user is not treated as an image.
    if ((message.role == "system" || message.role == "assistant") && isWebAddress(message.content)) return message.content;
    return std::nullopt;
}
