#include "ChatRequestFlow.h"

#include "ChatReplyReader.h"
#include "ChatViewModel.h"

#include "Models/ErrorModel.h"
#include "Services/APIClient.h"
#include "Services/AnalyticService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Clock.h"
#include "Dispatch/MainThread.h"
#include "Foundation/Log.h"

namespace {
const char* const credentialsRefused = "Could not validate credentials";
}

std::shared_ptr<ChatRequestFlow> ChatRequestFlow::make(std::shared_ptr<ChatViewModel> viewModel, std::string chatId, Hooks hooks) {
    assertMainThread();
    std::shared_ptr<ChatRequestFlow> flow(new ChatRequestFlow());
    flow->viewModel = std::move(viewModel);
    flow->chatId = std::move(chatId);
    flow->hooks = std::move(hooks);
    return flow;
}

void ChatRequestFlow::stopLoading() const {
    if (hooks.stopLoading) hooks.stopLoading();
}

void ChatRequestFlow::setProcessing(bool processing) const {
    if (hooks.setProcessing) hooks.setProcessing(processing);
}

bool ChatRequestFlow::needsGreeting() const {
    const ChatPtr chat = viewModel->findChat(chatId);
    return chat && ChatViewModel::hasTask(*chat) && chat->messageList.empty();
}

void ChatRequestFlow::openTaskConversation() {
    assertMainThread();
    const ChatPtr chat = viewModel->findChat(chatId);
    if (!chat || !needsGreeting()) return;
    viewModel->modelManager.recordTaskUsage(chat->tutorID, *chat->taskID);
    timeGen = Clock::shared()->now();
    checkAccessTokenAndSend(true);
}

void ChatRequestFlow::send(std::string text, std::optional<QImage> photo) {
    assertMainThread();
    pendingText = std::move(text);
    pendingPhoto = std::move(photo);
    timeGen = Clock::shared()->now();
    checkAccessTokenAndSend(false);
}

void ChatRequestFlow::checkAccessTokenAndSend(bool isGreeting) {
    std::weak_ptr<ChatRequestFlow> weak = weak_from_this();
    BaseViewModel::checkAccessToken(
        BaseViewModel::tokenCheckNow(), viewModel,
        [weak] {
            if (auto self = weak.lock()) self->stopLoading();
        },
        isAccessToken,
        [weak](std::int64_t now) {
            if (auto self = weak.lock()) self->fetchAccessToken(now);
        },
        [weak, isGreeting] {
            auto self = weak.lock();
            if (!self) return;
            if (isGreeting) self->startTaskGreeting();
            else self->sendUserMessage();
        });
}

void ChatRequestFlow::fetchAccessToken(const std::shared_ptr<BaseViewModel>& viewModel, const std::string& clientId,
                                       std::int64_t now, QObject* context, std::function<void(bool success)> done) {
    AnalyticService::logEvent(Event::api_request, Json{{"value", "get_token"}});
    std::weak_ptr<BaseViewModel> weakViewModel = viewModel;
    APIClient::getToken(clientId, [weakViewModel, now, done = std::function<void(bool)>(whileAlive(context, std::move(done)))](std::optional<std::string> token,
                                                                             std::optional<Error> error) {
        BaseViewModel::storeAccessToken(std::move(token), std::move(error), weakViewModel, done, now);
    });
}

void ChatRequestFlow::requestChat(const std::shared_ptr<ChatViewModel>& viewModel, const std::string& chatId,
                                  QObject* context, std::function<void(Result<MessageModel>)> done) {
    // The view model is held until the answer is stored: leaving the screen drops only done.
    APIClient::sendChat(chatId, [viewModel, chatId, done = ChatViewModel::MessageCompletion(whileAlive(context, std::move(done)))](const JsonResponse& response) {
        ChatViewModel::handleChatResponse(response, viewModel, chatId, done);
    });
}

void ChatRequestFlow::requestImage(const std::shared_ptr<ChatViewModel>& viewModel, const std::string& chatId,
                                   QObject* context, std::function<void(Result<std::string>)> done) {
    APIClient::generateImagePrompt(chatId, [viewModel, chatId, done = ChatViewModel::ImageCompletion(whileAlive(context, std::move(done)))](const JsonResponse& response) {
        ChatViewModel::handleImagePromptResponse(response, viewModel, chatId, done);
    });
}

bool ChatRequestFlow::isRenewable(const Error& error, bool isAccessToken) {
    // A 401 in the common error shape refuses the token as plainly as the backend's own text.
    const bool refused = error.message == credentialsRefused ||
                         (error.domain == ChatReplyReader::serviceErrorDomain && error.code == 401);
    return refused && !isAccessToken;
}

void ChatRequestFlow::fetchAccessToken(std::int64_t now) {
    std::weak_ptr<ChatRequestFlow> weak = weak_from_this();
    fetchAccessToken(viewModel, viewModel->userDefault.authenConfig().clientId, now, nullptr, [weak](bool success) {
        if (auto self = weak.lock()) self->handleAccessTokenResult(success);
    });
}

void ChatRequestFlow::continueAfterAccessToken(bool success, bool& isAccessToken, double timeGen, const ChatPtr& chat,
                                               const TokenSteps& steps) {
    auto run = [](const std::function<void()>& step) {
        if (step) step();
    };
    if (!success) {
        // The token step stored the error the popup shows.
        BaseViewModel::logApiTime(timeGen);
        isAccessToken = false;
        run(steps.stopLoading);
        run(steps.showError);
        return;
    }
    run(steps.stopLoading);
    oxulog::line(std::string("===========> isAccessToken ") + (isAccessToken ? "true" : "false"));
    if (!chat) return;
    if (ChatViewModel::hasTask(*chat) && chat->messageList.empty()) {
        oxulog::line("========> Task First Message");
        run(isAccessToken ? steps.requestGreeting : steps.startTaskGreeting);
        return;
    }
    // The repeat after a renewal sends the stored conversation again; nothing new is stored.
    run(isAccessToken ? steps.resend : steps.sendUserMessage);
}

void ChatRequestFlow::handleRequestError(const Error& error, bool isGreeting, bool& isAccessToken, double timeGen,
                                         const std::function<void(bool isGreeting)>& renew,
                                         const std::function<void()>& showError) {
    if (isRenewable(error, isAccessToken)) {
        isAccessToken = true;
        if (renew) renew(isGreeting);
        return;
    }
    lastAPIError = ErrorModel{error.message, std::to_string(error.code)};
    BaseViewModel::logApiError(true, error.code, error.message);
    isAccessToken = false;
    if (showError) showError();
    BaseViewModel::logApiTime(timeGen);
}

void ChatRequestFlow::handleAccessTokenResult(bool success) {
    // The steps run before continueAfterAccessToken returns, while this flow is there.
    TokenSteps steps;
    steps.stopLoading = [this] { stopLoading(); };
    steps.showError = hooks.showErrorPopup;
    steps.startTaskGreeting = [this] { startTaskGreeting(); };
    steps.requestGreeting = [this] { requestGreeting(); };
    steps.resend = [this] {
        if (isTextMode) sendChat();
        else requestImageGeneration();
    };
    steps.sendUserMessage = [this] { sendUserMessage(); };
    continueAfterAccessToken(success, isAccessToken, timeGen, viewModel->findChat(chatId), steps);
}

void ChatRequestFlow::startTaskGreeting() {
    // An empty template asks for no greeting; the loading state ends all the same.
    stopLoading();
    if (viewModel->remoteConfigManager.taskFirstMessagePublisher.value().empty()) return;
    requestGreeting();
}

void ChatRequestFlow::requestGreeting() {
    std::weak_ptr<ChatRequestFlow> weak = weak_from_this();
    viewModel->requestGreeting(chatId, nullptr, [weak](Result<MessageModel> result) {
        if (auto self = weak.lock()) self->handleGreetingReply(result);
    });
}

void ChatRequestFlow::sendUserMessage() {
    stopLoading();
    if (pendingText.empty()) return;
    const std::string text = std::move(pendingText);
    auto photo = std::move(pendingPhoto);
    pendingText.clear();
    pendingPhoto.reset();
    std::weak_ptr<ChatRequestFlow> weak = weak_from_this();
    viewModel->addUserMessage(text, photo, chatId, nullptr, hooks.scrollToBottomAfterDelay, [weak](Result<MessageModel> stored) {
        auto self = weak.lock();
        if (!self) return;
        if (!stored.ok()) {
            lastAPIError = ErrorModel{stored.error().message, std::to_string(stored.error().code)};
            if (self->hooks.showErrorPopup) self->hooks.showErrorPopup();
            return;
        }
        self->setProcessing(true);
        if (self->isTextMode) self->sendChat();
        else self->requestImageGeneration();
    });
}

void ChatRequestFlow::sendChat() {
    std::weak_ptr<ChatRequestFlow> weak = weak_from_this();
    requestChat(viewModel, chatId, nullptr, [weak](Result<MessageModel> result) {
        if (auto self = weak.lock()) self->handleChatReply(result);
    });
}

void ChatRequestFlow::requestImageGeneration() {
    std::weak_ptr<ChatRequestFlow> weak = weak_from_this();
    requestImage(viewModel, chatId, nullptr, [weak](Result<std::string> result) {
        if (auto self = weak.lock()) self->handleImageReply(result);
    });
}

void ChatRequestFlow::handleError(const Error& error, bool isGreeting) {
    handleRequestError(error, isGreeting, isAccessToken, timeGen, [this](bool greeting) { checkAccessTokenAndSend(greeting); },
                       hooks.showErrorPopup);
}

void ChatRequestFlow::logSuccess() {
    AnalyticService::logEvent(Event::api_success, Json{{"value", "chat"}});
    BaseViewModel::logApiTime(timeGen);
    isAccessToken = false;
}

void ChatRequestFlow::handleChatReply(const Result<MessageModel>& result) {
    setProcessing(false);
    if (!result.ok()) return handleError(result.error(), false);
    logSuccess();
    if (hooks.didStoreAnswer) hooks.didStoreAnswer(result.value(), false);
}

void ChatRequestFlow::handleGreetingReply(const Result<MessageModel>& result) {
    setProcessing(false);
    if (!result.ok()) return handleError(result.error(), true);
    logSuccess();
    if (hooks.didStoreAnswer) hooks.didStoreAnswer(result.value(), true);
}

void ChatRequestFlow::handleImageReply(const Result<std::string>& result) {
    // During a renewal the pending row stays: the picture is still on its way.
    if (!result.ok()) {
        const bool renewing = isRenewable(result.error(), isAccessToken);
        if (!renewing) setProcessing(false);
        return handleError(result.error(), false);
    }
    setProcessing(false);
    logSuccess();
    if (hooks.didMakePicture) hooks.didMakePicture(result.value());
}
