/*
 * Implements the home view model, reached through shared() or make() and holding references to the
 * data manager and configuration manager. Edits to the working task list read
 * taskEditListPublisher, change a copy and publish the whole list back. The recent and most-used
 * lists sort the usage history and resolve each entry against the published tutor list. Tutor
 * drafts and speech requests go out through APIClient and SpeechRequest; their replies reach
 * static handlers that hold only a weak reference, so a reply arriving after the view model is
 * gone is dropped. New tutor and conversation ids come from timestampid::nextFree, which skips ids
 * already taken.
 */
#include "TabHomeViewModel.h"

#include "Models/TutorGenModel.h"
#include "Services/APIClient.h"
#include "Services/AnalyticService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/SpeechRequest.h"
#include "Services/UserDefaultService.h"
#include "Views/Chat/ChatReplyReader.h"
#include "Views/Cell/Chat/ChatScreenState.h"
#include "Views/Chat/ChatSpeechState.h"
#include "Views/Chat/TimestampId.h"

#include "Dispatch/Clock.h"
#include "Dispatch/MainThread.h"
#include "Foundation/Log.h"
#include "Foundation/Uuid.h"

#include <algorithm>
#include <set>

namespace {

// Formats the list as "[a, b]" from each task's debugDescription, for updateTask's log lines; an
// empty list gives "[]".
std::string taskListText(const std::vector<TaskModel>& tasks) {
    std::string text = "[";
    for (std::size_t i = 0; i < tasks.size(); ++i) text += (i ? ", " : "") + tasks[i].debugDescription();
    return text + "]";
}

// The server's "detail" text of a refused speech request, else its status.
std::string speechRefusal(const HttpResponse& response) {
    // A body that yields a service message wins; otherwise the text names the status, e.g. "The
    // speech service answered with status 429."
    if (auto message = ChatReplyReader::serviceMessage(Json::parse(response.body, nullptr, false))) return *message;
    return "The speech service answered with status " + std::to_string(response.statusCode) + ".";
}

}  // namespace

TabHomeViewModel::TabHomeViewModel(ModelManagerImpl& modelManager, RemoteConfigManagerImpl& remoteManager)
    : modelManager(modelManager), remoteManager(remoteManager) {}

// The instance is built on the first call with the shared managers and is returned by every later
// call.
std::shared_ptr<TabHomeViewModel> TabHomeViewModel::shared() {
    assertMainThread();
    static std::shared_ptr<TabHomeViewModel> instance = make(ModelManagerImpl::shared(), RemoteConfigManagerImpl::shared());
    return instance;
}

std::shared_ptr<TabHomeViewModel> TabHomeViewModel::make(ModelManagerImpl& modelManager, RemoteConfigManagerImpl& remoteManager) {
    // The constructor is private, so make uses new directly; std::make_shared could not reach it.
    return std::shared_ptr<TabHomeViewModel>(new TabHomeViewModel(modelManager, remoteManager));
}

void TabHomeViewModel::saveTutorList(const std::vector<TutorModel>& list) {
    modelManager.userDefault.setTutorList(list);
    // The list is stored first, then published on the data manager's own configuration manager
    // when it has one, else on the one given to this view model.
    RemoteConfigManagerImpl& config = modelManager.remoteConfigManager ? *modelManager.remoteConfigManager : remoteManager;
    config.allTutorListPublisher.accept(list);
}

void TabHomeViewModel::updateTask(const TaskModel& task) {
    // Works on a copy; publishing replaces the whole list for every subscriber, such as the task
    // drag screen.
    auto tasks = modelManager.taskEditListPublisher.value();
    oxulog::line("===> update task 1: " + taskListText(tasks));
    auto it = std::find_if(tasks.begin(), tasks.end(), [&](const TaskModel& t) { return t.id == task.id; });
    // An unknown id leaves the list unpublished.
    if (it == tasks.end()) return;
    *it = task;
    oxulog::line("===> update task 2: " + taskListText(tasks));
    modelManager.taskEditListPublisher.accept(tasks);
}

void TabHomeViewModel::addTask(const TaskModel& task) {
    auto tasks = modelManager.taskEditListPublisher.value();
    const bool present = std::any_of(tasks.begin(), tasks.end(), [&](const TaskModel& t) { return t.id == task.id; });
    // With a duplicate id nothing is appended, but the unchanged list is still published, so
    // subscribers reload anyway.
    if (!present) tasks.push_back(task);
    modelManager.taskEditListPublisher.accept(tasks);
}

EmojiSkinTone TabHomeViewModel::emojiSkinTone() const {
    // The stored number is converted with dark as the fallback passed to skinToneFromNumber.
    return skinToneFromNumber(userDefault.emojiSkinTone(), EmojiSkinTone::dark);
}

void TabHomeViewModel::saveEmojiSkinTone(EmojiSkinTone tone) { userDefault.setEmojiSkinTone(std::int64_t(tone)); }

std::vector<TaskModel> TabHomeViewModel::tasksOf(bool byCount, std::size_t count) const {
    auto history = modelManager.historyTaskPublisher.value();
    // Sorts descending by count or by editedDate; stable_sort keeps stored order on ties, e.g.
    // counts 3, 5, 3 become 5, then the first 3, then the second.
    std::stable_sort(history.begin(), history.end(), [byCount](const auto& a, const auto& b) {
        return byCount ? a.count > b.count : a.editedDate > b.editedDate;
    });
    // The cut comes before the lookup, so an entry whose tutor or task is gone leaves a gap that
    // later entries do not fill: fewer than 4 or 8 tasks can come back.
    if (history.size() > count) history.resize(count);
    const auto tutors = remoteManager.allTutorListPublisher.value();
    std::vector<TaskModel> tasks;
    for (const auto& entry : history) {
        // Each entry is resolved by tutorId, then taskId, and the tutor's current TaskModel is
        // returned.
        auto tutor = std::find_if(tutors.begin(), tutors.end(), [&](const TutorModel& t) { return t.id == entry.tutorId; });
        if (tutor == tutors.end()) continue;
        auto task = std::find_if(tutor->taskList.begin(), tutor->taskList.end(),
                                 [&](const TaskModel& t) { return t.id == entry.taskId; });
        if (task != tutor->taskList.end()) tasks.push_back(*task);
    }
    return tasks;
}

std::vector<TaskModel> TabHomeViewModel::recentTasks() const { return tasksOf(false, 4); }
std::vector<TaskModel> TabHomeViewModel::mostUsedTasks() const { return tasksOf(true, 8); }

std::string TabHomeViewModel::tutorIdForTask(const std::string& taskId) const {
    // The first history entry with this task id gives the tutor; no entry gives an empty string.
    for (const auto& entry : modelManager.historyTaskPublisher.value()) {
        if (entry.taskId == taskId) return entry.tutorId;
    }
    return "";
}

void TabHomeViewModel::generateTutor(const std::string& idea, QObject* context, TutorCompletion completion) {
    // A weak pointer keeps the pending request from holding the view model alive; shared_from_this
    // needs shared_ptr ownership, which make and shared provide.
    std::weak_ptr<TabHomeViewModel> weak = std::static_pointer_cast<TabHomeViewModel>(shared_from_this());
    APIClient::generateTutor(idea, context, [weak, completion](const JsonResponse& response) {
        handleGenerateTutorResponse(response, weak, completion);
    });
}

std::string TabHomeViewModel::newTutorId() const {
    // Drafts are not stored until the editor saves them, so ids handed out before count as taken.
    static std::set<std::string> issued;
    const auto stored = userDefault.tutorList();
    const auto published = remoteManager.allTutorListPublisher.value();
    auto has = [](const std::vector<TutorModel>& list, const std::string& id) {
        return std::any_of(list.begin(), list.end(), [&](const TutorModel& t) { return t.id == id; });
    };
    // A candidate counts as taken when it was issued earlier in this process, is in the stored
    // tutor list, or is in the published one.
    std::string id = timestampid::nextFree(Clock::nowSeconds(), [&](const std::string& candidate) {
        return issued.count(candidate) || has(stored, candidate) || has(published, candidate);
    });
    issued.insert(id);
    return id;
}

void TabHomeViewModel::handleGenerateTutorResponse(const JsonResponse& response, std::weak_ptr<TabHomeViewModel> viewModel,
                                                   TutorCompletion completion) {
    // When the view model is gone the completion is never called.
    auto self = viewModel.lock();
    if (!self) return;
    auto done = [&](Result<TutorModel> result) {
        if (completion) completion(std::move(result));
    };
    auto content = ChatReplyReader::answer(response, self->defaultError);
    // A failed answer passes its own error on; an answer that does not decode as a draft gives
    // defaultError.
    if (!content.ok()) return done(content.error());
    auto draft = decodeJsonText<TutorGenModel>(content.value());
    if (!draft.ok()) {
        oxulog::line("========> Error format data");
        return done(self->defaultError);
    }
    TutorModel tutor;
    // The draft gets a fresh id, isSystem false, and each task a new uppercase UUID with the same
    // emoji avatar; only this success path logs api_request.
    tutor.id = self->newTutorId();
    tutor.name = draft.value().name;
    tutor.description = draft.value().description;
    tutor.basePrompt = draft.value().basePrompt;
    tutor.isSystem = false;
    for (const auto& entry : draft.value().taskList) {
        tutor.taskList.push_back(TaskModel{uuid::upper(), entry.name, "\U0001F642", entry.prompt, entry.description});
    }
    AnalyticService::logEvent(Event::api_request, Json{{"value", "success"}});
    done(std::move(tutor));
}

void TabHomeViewModel::textToSpeech(const std::string& text, QObject* context, AudioCallback success,
                                    FailureCallback failure) {
    std::weak_ptr<TabHomeViewModel> weak = std::static_pointer_cast<TabHomeViewModel>(shared_from_this());
    SpeechRequest::read(text, context, [weak, success, failure](const DataResponse& response) {
        handleTextToSpeechResponse(response, weak, success, failure);
    });
}

void TabHomeViewModel::handleTextToSpeechResponse(const DataResponse& response, std::weak_ptr<TabHomeViewModel> viewModel,
                                                  AudioCallback success, FailureCallback failure) {
    // When the view model is gone neither callback runs and nothing is cached.
    if (!viewModel.lock()) return;
    auto fail = [&](const std::string& message) {
        AnalyticService::logEvent(Event::api_request, Json{{"value", "fail"}});
        // Every failure logs api_request "fail" and clears speakingMessageId before calling
        // failure.
        ChatScreenState::speakingMessageId.clear();
        if (failure) failure(message);
    };
    if (!response.value.ok()) return fail(response.value.error().message);
    // An error body is not audio: only a 2xx reply with bytes is cached and played.
    const int status = response.response ? response.response->statusCode : 0;
    // A status such as 404 fails with the body's service message or the status text from
    // speechRefusal.
    if (status < 200 || status > 299) return fail(speechRefusal(*response.response));
    // A 2xx body that is not audio is parsed for a service message, else a fixed text is used.
    if (!SpeechRequest::isAudio(response.value.value())) {
        return fail(ChatReplyReader::serviceMessage(Json::parse(response.value.value(), nullptr, false))
                        .value_or("The speech service sent no audio."));
    }
    // The audio is cached before success runs, so success can read lastSpeechAudio.
    ChatSpeechState::lastSpeechAudio = response.value.value();
    AnalyticService::logEvent(Event::api_request, Json{{"value", "success"}});
    ChatScreenState::speakingMessageId.clear();
    if (success) success(response.value.value());
}

Result<std::string> TabHomeViewModel::startConversation(const std::string& title, const std::string& tutorID,
                                                        const std::optional<std::string>& taskID) {
    // The id is chosen against this snapshot of the chat list, so it matches no existing chat id.
    const ChatListSnapshot list = modelManager.chatListPublisher.value();
    const std::int64_t now = Clock::nowSeconds();
    const std::string id = timestampid::nextFree(now, [&](const std::string& candidate) {
        return std::any_of(list->chatList.begin(), list->chatList.end(), [&](const ChatPtr& c) { return c->id == candidate; });
    });
    // Creation and edit times are both now; with no current model version the model id is empty.
    ChatModel chat(id, now, now, title.empty() ? "New Conversation" : title,
                   currentModelVersion ? currentModelVersion->id : std::string(), tutorID, taskID, {});
    // When addChat fails its error is returned in place of the id.
    if (auto added = modelManager.addChat(chat); !added) return added.error();
    return id;
}
