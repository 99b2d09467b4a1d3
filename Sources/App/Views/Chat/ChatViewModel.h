#pragma once

#include "Bases/BaseViewModel.h"
#include "Models/ChatListModel.h"
#include "Models/GetGenerateArayResultModel.h"
#include "Models/ModelVersionModel.h"
#include "Models/TaskModel.h"
#include "Services/APIChatContext.h"

#include "Foundation/Result.h"
#include "Network/HttpResponse.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ModelManagerImpl;
class QObject;
class RemoteConfigManagerImpl;

// The chat logic without views: which model, system prompt, task framing and greeting a chat
// uses, storing the user's and the assistant's messages, reading chat-completion replies and the
// picture chain from an art prompt to a stored picture. Chats are read from the data manager's
// chatListPublisher, the catalogue, tutors and templates from the configuration relays.
// Completions run on the main thread. Main thread only.
class ChatViewModel : public BaseViewModel {
public:
    using MessageCompletion = std::function<void(Result<MessageModel>)>;
    using ImageCompletion = std::function<void(Result<std::string>)>;

    // The shared instance (home and history screens, popups, the service client's chat source).
    static std::shared_ptr<ChatViewModel> shared();
    // A conversation screen's own instance, over the shared managers unless others are given.
    static std::shared_ptr<ChatViewModel> make();
    static std::shared_ptr<ChatViewModel> make(ModelManagerImpl& modelManager, RemoteConfigManagerImpl& remoteConfigManager);

    ModelManagerImpl& modelManager;
    RemoteConfigManagerImpl& remoteConfigManager;
    // The art prompt of the last usable prompt-rewriting reply.
    std::string outputImagePrompt;

    // Lookups in the current relay values. A task id of "" (migrated chats) is no task.
    ChatPtr findChat(const std::string& chatId) const;
    std::optional<ModelVersionModel> modelVersion(const ChatModel& chat) const;
    std::optional<TaskModel> task(const ChatModel& chat) const;
    static bool hasTask(const ChatModel& chat);

    std::string modelId(const std::string& chatId) const;
    std::string systemPrompt(const std::string& chatId) const;
    std::string wrapTaskPrompt(const std::string& text, const std::string& chatId) const;
    std::string greetingPrompt(const std::string& chatId) const;

    // What the service client reads of a chat; installAsChatSource makes it read through this
    // instance (held weakly).
    APIChatContext chatContext(const std::string& chatId) const;
    void installAsChatSource();

    // Stores the user's message: the text, with the photo scaled to the configured longest side
    // as base64 PNG (off the main thread). Empty text, a photo that cannot be prepared and a
    // refused write store nothing and complete with the error; the caller then sends nothing.
    // On success scrollToBottomAfterDelay runs (when given) and done gets the stored message.
    // Both are dropped when context (the asking screen; null: none) has gone; the message is
    // stored all the same.
    void addUserMessage(const std::string& text, const std::optional<QImage>& photo, const std::string& chatId,
                        QObject* context, std::function<void()> scrollToBottomAfterDelay, MessageCompletion done);

    // Sends the task greeting of the chat; the answer is stored like any reply, and completion is
    // dropped when context (null: none) has gone.
    void requestGreeting(const std::string& chatId, QObject* context, MessageCompletion completion);
    // Reads a chat or greeting reply and stores the answer in chatId's conversation. The reply
    // step holds the view model until then, so an answer that comes after its screen has gone is
    // stored all the same; only the completion (the screen's part) is guarded by its caller.
    static void handleChatResponse(const JsonResponse& response, const std::shared_ptr<ChatViewModel>& viewModel,
                                   const std::string& chatId, MessageCompletion completion);
    // Appends the assistant's answer after the chat's model version's delay (at once when the
    // chat or its version is unknown) and completes with it, or with the error when the history
    // cannot be read or written.
    void saveAssistantAnswer(const std::string& chatId, const std::string& answer, MessageCompletion completion);

    // Reads the prompt-rewriting reply and runs the picture chain for chatId: image job, polling
    // (bounded), storing the picture with this reply's prompt. Completes with the picture's
    // address once it is stored, or an error. Held like handleChatResponse: a picture asked for
    // before its screen went is still made and stored.
    static void handleImagePromptResponse(const JsonResponse& response, const std::shared_ptr<ChatViewModel>& viewModel,
                                          const std::string& chatId, ImageCompletion completion);
    // The outcome of a finished job: its first output when it succeeded with an http(s) address.
    static Result<std::string> pollImageStatus(const GetGenerateArayResultModel& state, const Error& defaultError);
    // Appends the picture as an assistant message (prompt as text) after the same delay and
    // completes with the stored message, or with the error when the history cannot be read or
    // written: a picture that is not stored is no success.
    void saveGeneratedImage(const std::string& chatId, const std::string& pictureURL, const std::string& prompt,
                            MessageCompletion completion);

    // Up to five chats started from an input bar, most recently edited first.
    std::vector<ChatPtr> recentChats() const;
    static void sortChatsByEditedDate(std::vector<ChatPtr>& chats);
    // The picture of a message for the viewer: its image (a photo's base64 text or an http(s)
    // address), else for an assistant or system message a content that is an http(s) address.
    static std::optional<std::string> imageSource(const MessageModel& message);

private:
    ChatViewModel(ModelManagerImpl& modelManager, RemoteConfigManagerImpl& remoteConfigManager);
    void storeAfterDelay(const std::string& chatId, MessageModel message, MessageCompletion completion);
};
