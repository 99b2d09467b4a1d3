#pragma once

#include "Bases/BaseViewModel.h"
#include "Models/TaskModel.h"
#include "Models/TutorModel.h"

#include "Emoji/EmojiSkinTone.h"
#include "Foundation/Result.h"
#include "Network/HttpResponse.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

class ModelManagerImpl;
class RemoteConfigManagerImpl;

// The home area's view model and the common way to the settings store, the data manager and the
// configuration manager. Adds the recent and most-used task lists, saving a reordered tutor list,
// edits of the working task list, AI tutor drafts, spoken replies and new conversations. Keeps no
// state of its own. Main thread only.
class TabHomeViewModel : public BaseViewModel {
public:
    using TutorCompletion = std::function<void(Result<TutorModel>)>;
    using AudioCallback = std::function<void(const std::string& audio)>;
    using FailureCallback = std::function<void(const std::string& message)>;

    static std::shared_ptr<TabHomeViewModel> shared();
    static std::shared_ptr<TabHomeViewModel> make(ModelManagerImpl& modelManager, RemoteConfigManagerImpl& remoteManager);

    ModelManagerImpl& modelManager;
    RemoteConfigManagerImpl& remoteManager;

    // Stores the list as it is under "tutorList" and publishes it on allTutorListPublisher.
    void saveTutorList(const std::vector<TutorModel>& list);
    // Replace (same id, same place; nothing when absent) or append to the working task list.
    void updateTask(const TaskModel& task);
    void addTask(const TaskModel& task);
    // The skin tone the emoji picker starts with (kept in the settings; the darkest by default).
    EmojiSkinTone emojiSkinTone() const;
    void saveEmojiSkinTone(EmojiSkinTone tone);

    // Tasks of the usage history, most recent (4) or most used (8) first; ties keep their stored
    // order, and entries whose tutor or task is gone are skipped after the cut.
    std::vector<TaskModel> recentTasks() const;
    std::vector<TaskModel> mostUsedTasks() const;
    std::string tutorIdForTask(const std::string& taskId) const;

    // Asks the AI to draft a tutor from a one-sentence idea; the draft is not stored.
    // The completion is dropped once context (the asking screen; null: none) is destroyed.
    void generateTutor(const std::string& idea, QObject* context, TutorCompletion completion);
    static void handleGenerateTutorResponse(const JsonResponse& response, std::weak_ptr<TabHomeViewModel> viewModel,
                                            TutorCompletion completion);

    // Reads a text aloud through the speech service. The audio of a 2xx reply with a body is
    // cached in ChatSpeechState::lastSpeechAudio (and ChatScreenState::speakingMessageId cleared) and handed to success; anything else calls
    // failure with the server's "detail", the status or the transport error, and caches nothing.
    void textToSpeech(const std::string& text, QObject* context, AudioCallback success, FailureCallback failure);
    static void handleTextToSpeechResponse(const DataResponse& response, std::weak_ptr<TabHomeViewModel> viewModel,
                                           AudioCallback success, FailureCallback failure);

    // Adds a conversation to the list record "1" as the home and history screens start one: id
    // and both times now (the id moved to the next free second when taken), title the text or
    // "New Conversation", the current model version, the tutor and task it starts from. Gives
    // the id, or the error when the history cannot be written.
    Result<std::string> startConversation(const std::string& title, const std::string& tutorID = "",
                                          const std::optional<std::string>& taskID = std::nullopt);

private:
    TabHomeViewModel(ModelManagerImpl& modelManager, RemoteConfigManagerImpl& remoteManager);
    std::vector<TaskModel> tasksOf(bool byCount, std::size_t count) const;
    std::string newTutorId() const;
};
