/*
 * Drives a conversation's request cycle: a token check, storing the user's message, then a chat,
 * picture or greeting request whose outcome reaches the screen through its hooks. A flow's own
 * callbacks hold it only weakly, so it lives as long as its owner does. The static request steps
 * hold the view model instead, so replies are stored after the screen has gone. sendWhenListed
 * flows are owned by a static list until their token check ends, and may first wait for their
 * conversation to appear in the chat list.
 */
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
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// isRenewable compares this against the whole error message, so only this exact text counts.
const char* const credentialsRefused = "Could not validate credentials";

// One request step that can be sent again: it sends and hands what came back to its argument.
template <typename T>
using RequestStep = std::function<void(std::function<void(Result<T>)>)>;

// Sends step and, when the token is refused, renews the token once and sends it again; done gets
// what the last attempt brought back, or the renewal's error. Everything on the way holds the
// view model, so the renewal and the repeat happen whether or not the asking screen is still
// there.
template <typename T>
void sendRenewingOnce(const std::shared_ptr<ChatViewModel>& viewModel, RequestStep<T> step,
                      std::function<void(Result<T>)> done) {
    // On a refusal, the token is renewed and step is sent again with done itself, not with this
    // wrapper. A second refusal therefore goes straight to done, so each call renews at most once.
    step([viewModel, step, done = std::move(done)](Result<T> result) {
        if (result.ok() || !ChatRequestFlow::isRenewable(result.error(), false)) {
            if (done) done(std::move(result));
            return;
        }
        oxulog::line("===> token refused: renewing it and sending again");
        ChatRequestFlow::renewAccessToken(viewModel, [step, done](std::optional<Error> failure) {
            if (failure) {
                if (done) done(Result<T>(*failure));
                return;
            }
            step(done);
        });
    });
}
// First messages whose screen went before their conversation was listed, until they are sent.
std::vector<std::shared_ptr<ChatRequestFlow>>& flowsAwaitingTheirChat() {
    // A function-local static; its shared pointers are the only strong owners of those flows.
    static std::vector<std::shared_ptr<ChatRequestFlow>> flows;
    return flows;
}
}  // namespace

std::shared_ptr<ChatRequestFlow> ChatRequestFlow::make(std::shared_ptr<ChatViewModel> viewModel, std::string chatId, Hooks hooks) {
    assertMainThread();
    // The constructor is private, so make_shared cannot reach it. A shared owner is still needed
    // for weak_from_this in the callbacks.
    std::shared_ptr<ChatRequestFlow> flow(new ChatRequestFlow());
    flow->viewModel = std::move(viewModel);
    flow->chatId = std::move(chatId);
    flow->hooks = std::move(hooks);
    return flow;
}

void ChatRequestFlow::stopLoading() const {
    // Every hook may be empty, so each is checked before it runs.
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
    // Both checks come before the task's use is recorded, so a conversation that already has
    // messages records nothing.
    if (!chat || !needsGreeting()) return;
    viewModel->modelManager.recordTaskUsage(chat->tutorID, *chat->taskID);
    timeGen = Clock::shared()->now();
    // isGreeting steers only the path where no token fetch is needed. After a fetch,
    // continueAfterAccessToken decides from the conversation's state.
    checkAccessTokenAndSend(true);
}

void ChatRequestFlow::send(std::string text, std::optional<QImage> photo) {
    assertMainThread();
    // The text and photo wait in the flow until the token check reaches sendUserMessage, which
    // takes them out.
    pendingText = std::move(text);
    pendingPhoto = std::move(photo);
    // timeGen restarts here, so request-time analytics count from the tap.
    timeGen = Clock::shared()->now();
    checkAccessTokenAndSend(false);
}

void ChatRequestFlow::sendWhenListed(std::shared_ptr<ChatViewModel> viewModel, std::string chatId, std::string text,
                                     std::optional<QImage> photo, bool isTextMode) {
    assertMainThread();
    std::shared_ptr<ChatRequestFlow> flow = make(std::move(viewModel), std::move(chatId), {});
    // The flow has no screen hooks; only the two set below ever run.
    flow->isTextMode = isTextMode;
    // Nothing else holds the flow: the list of waiting flows does until its token check has
    // ended or the message could not be stored (the callbacks on the way hold it meanwhile).
    flowsAwaitingTheirChat().push_back(flow);
    // A raw pointer is captured instead of the shared one, so release's copies do not keep the
    // flow alive.
    const ChatRequestFlow* waiting = flow.get();
    auto release = [waiting] {
        auto& flows = flowsAwaitingTheirChat();
        flows.erase(std::remove_if(flows.begin(), flows.end(), [waiting](const auto& f) { return f.get() == waiting; }), flows.end());
    };
    // The token check's stopLoading and a failed store's popup both end the list's ownership.
    // Because removal is by pointer, a second call removes nothing.
    flow->hooks.stopLoading = release;
    flow->hooks.showErrorPopup = release;
    // A conversation that is already known is stored and sent at once, with no listening and no
    // timer.
    if (flow->viewModel->findChat(flow->chatId)) return flow->storeThenSend(std::move(text), std::move(photo));

    // The ticket is held until storeThenSend gets the store's outcome.
    flow->unstoredMessage = UnstoredMessages::take();
    const std::string id = flow->chatId;
    std::weak_ptr<ChatRequestFlow> weak = flow;
    // Fires once, on the main thread, for the first snapshot that lists this conversation. It
    // captures the flow weakly, so only the list keeps it.
    flow->listing = flow->viewModel->modelManager.chatListPublisher.asObservable()
        .filter([id](const ChatListSnapshot& list) {
            return list && std::any_of(list->chatList.begin(), list->chatList.end(),
                                       [&id](const ChatPtr& chat) { return chat->id == id; });
        })
        .take(1)
        .observeOn(Schedulers::main())
        .subscribe([weak, text = std::move(text), photo = std::move(photo)](const ChatListSnapshot&) {
            auto self = weak.lock();
            if (!self) return;
            // The timer is cancelled first so it cannot release the flow once the message is under
            // way.
            self->givingUp.dispose();
            self->storeThenSend(text, photo);
        });
    // After listingPatience seconds without the conversation, the listing stops and the flow
    // leaves the list, which may destroy it.
    flow->givingUp = Schedulers::main()->scheduleAfter(listingPatience, [weak, release, id] {
        auto self = weak.lock();
        if (!self) return;
        self->listing.dispose();
        oxulog::warning("===> A message for conversation " + id + " was not saved: the conversation is gone");
        release();
    });
}

std::size_t ChatRequestFlow::waitingFlowCount() { return flowsAwaitingTheirChat().size(); }

void ChatRequestFlow::storeThenSend(std::string text, std::optional<QImage> photo) {
    timeGen = Clock::shared()->now();
    std::weak_ptr<ChatRequestFlow> weak = weak_from_this();
    // There is no screen to scroll, so the scroll hook is empty.
    viewModel->addUserMessage(text, photo, chatId, nullptr, {}, [weak](Result<MessageModel> stored) {
        auto self = weak.lock();
        if (!self) return;
        // The ticket ends on either outcome, whether the message was stored or reported lost.
        self->unstoredMessage.release();
        if (!stored.ok()) {
            oxulog::warning("===> A message whose screen went was not saved: " + stored.error().message);
            if (self->hooks.showErrorPopup) self->hooks.showErrorPopup();
            return;
        }
        // messageStored tells sendUserMessage not to store the message a second time after the
        // token check.
        self->messageStored = true;
        self->checkAccessTokenAndSend(false);
    });
}

void ChatRequestFlow::checkAccessTokenAndSend(bool isGreeting) {
    std::weak_ptr<ChatRequestFlow> weak = weak_from_this();
    // The three callbacks each hold the flow weakly. One ends loading, one fetches a token with
    // the check's time, and one goes on to the greeting or the message.
    BaseViewModel::checkAccessToken(
        BaseViewModel::tokenCheckNow(), viewModel,
        [weak] {
            if (auto self = weak.lock()) self->stopLoading();
        },
        false,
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
    // The view model is held weakly here, unlike in the reply steps. done is wrapped by whileAlive
    // with context before it is kept.
    APIClient::getToken(clientId, [weakViewModel, now, done = std::function<void(bool)>(whileAlive(context, std::move(done)))](std::optional<std::string> token,
                                                                             std::optional<Error> error) {
        // Both token and error go to storeAccessToken, which reports through done whether the
        // token was stored.
        BaseViewModel::storeAccessToken(std::move(token), std::move(error), weakViewModel, done, now);
    });
}

void ChatRequestFlow::renewAccessToken(const std::shared_ptr<BaseViewModel>& viewModel,
                                       std::function<void(std::optional<Error> failure)> done) {
    // The stop and proceed callbacks are empty because done alone reports the renewal's outcome.
    BaseViewModel::checkAccessToken(
        BaseViewModel::tokenCheckNow(), viewModel, {}, true,
        [viewModel, done = std::move(done)](std::int64_t now) {
            AnalyticService::logEvent(Event::api_request, Json{{"value", "get_token"}});
            APIClient::getToken(viewModel->userDefault.authenConfig().clientId,
                                [viewModel, now, done](std::optional<std::string> token, std::optional<Error> error) {
                                    std::optional<Error> failure = error;
                                    // An answer with neither token nor error still fails, with
                                    // defaultError.
                                    if (!error && !token) failure = viewModel->defaultError;
                                    // The token step logged its error and kept it for the popup.
                                    if (failure) failure->domain = tokenErrorDomain;
                                    BaseViewModel::storeAccessToken(
                                        std::move(token), std::move(error), viewModel,
                                        [done, failure](bool stored) {
                                            if (done) done(stored ? std::nullopt : failure);
                                        },
                                        now);
                                });
        },
        {});
}

void ChatRequestFlow::requestChat(const std::shared_ptr<ChatViewModel>& viewModel, const std::string& chatId,
                                  QObject* context, std::function<void(Result<MessageModel>)> done) {
    // The view model is held until the answer is stored: leaving the screen drops only done.
    RequestStep<MessageModel> step = [viewModel, chatId](ChatViewModel::MessageCompletion completion) {
        // The step makes a new sendChat each time it runs, so a resend after renewal sends the
        // conversation as it is stored then.
        APIClient::sendChat(chatId, [viewModel, chatId, completion](const JsonResponse& response) {
            ChatViewModel::handleChatResponse(response, viewModel, chatId, completion);
        });
    };
    // done is wrapped only once, so the first try and the resend report through the same context
    // check.
    sendRenewingOnce<MessageModel>(viewModel, std::move(step), whileAlive(context, std::move(done)));
}

void ChatRequestFlow::requestGreeting(const std::shared_ptr<ChatViewModel>& viewModel, const std::string& chatId,
                                      QObject* context, std::function<void(Result<MessageModel>)> done) {
    RequestStep<MessageModel> step = [viewModel, chatId](ChatViewModel::MessageCompletion completion) {
        viewModel->requestGreeting(chatId, nullptr, std::move(completion));
    };
    sendRenewingOnce<MessageModel>(viewModel, std::move(step), whileAlive(context, std::move(done)));
}

void ChatRequestFlow::requestImage(const std::shared_ptr<ChatViewModel>& viewModel, const std::string& chatId,
                                   QObject* context, std::function<void(Result<std::string>)> done) {
    RequestStep<std::string> step = [viewModel, chatId](ChatViewModel::ImageCompletion completion) {
        APIClient::generateImagePrompt(chatId, [viewModel, chatId, completion](const JsonResponse& response) {
            ChatViewModel::handleImagePromptResponse(response, viewModel, chatId, completion);
        });
    };
    sendRenewingOnce<std::string>(viewModel, std::move(step), whileAlive(context, std::move(done)));
}

bool ChatRequestFlow::isRenewable(const Error& error, bool isAccessToken) {
    // A 401 in the common error shape refuses the token as plainly as the backend's own text.
    const bool refused = error.message == credentialsRefused ||
                         (error.domain == ChatReplyReader::serviceErrorDomain && error.code == 401);
    // A refusal of the token request itself is never renewable, so a renewal cannot start another
    // renewal.
    return refused && !isAccessToken;
}

void ChatRequestFlow::fetchAccessToken(std::int64_t now) {
    std::weak_ptr<ChatRequestFlow> weak = weak_from_this();
    // With no context, the result is dropped only when the flow itself has gone.
    fetchAccessToken(viewModel, viewModel->userDefault.authenConfig().clientId, now, nullptr, [weak](bool success) {
        if (auto self = weak.lock()) self->handleAccessTokenResult(success);
    });
}

void ChatRequestFlow::continueAfterAccessToken(bool success, double timeGen, const ChatPtr& chat, const TokenSteps& steps) {
    auto run = [](const std::function<void()>& step) {
        if (step) step();
    };
    // On failure no request step runs, so the elapsed time is logged here.
    if (!success) {
        // The token step stored the error the popup shows.
        BaseViewModel::logApiTime(timeGen);
        run(steps.stopLoading);
        run(steps.showError);
        return;
    }
    // Loading ends before any branch, even when the conversation has gone.
    run(steps.stopLoading);
    if (!chat) return;
    // The greeting is chosen from the conversation's state at this point, not from the isGreeting
    // the check started with.
    if (ChatViewModel::hasTask(*chat) && chat->messageList.empty()) {
        oxulog::line("========> Task First Message");
        run(steps.startTaskGreeting);
        return;
    }
    run(steps.sendUserMessage);
}

void ChatRequestFlow::reportRequestError(const Error& error, double timeGen, const std::function<void()>& showError) {
    // lastAPIError is shared, not kept per flow. The code is stored as text, so 401 becomes "401".
    lastAPIError = ErrorModel{error.message, std::to_string(error.code)};
    // Errors in tokenErrorDomain were already logged by the token step.
    if (error.domain != tokenErrorDomain) BaseViewModel::logApiError(true, error.code, error.message);
    if (showError) showError();
    BaseViewModel::logApiTime(timeGen);
}

void ChatRequestFlow::handleAccessTokenResult(bool success) {
    // The steps run before continueAfterAccessToken returns, while this flow is there.
    TokenSteps steps;
    steps.stopLoading = [this] { stopLoading(); };
    steps.showError = hooks.showErrorPopup;
    steps.startTaskGreeting = [this] { startTaskGreeting(); };
    steps.sendUserMessage = [this] { sendUserMessage(); };
    continueAfterAccessToken(success, timeGen, viewModel->findChat(chatId), steps);
}

void ChatRequestFlow::startTaskGreeting() {
    // An empty template asks for no greeting; the loading state ends all the same.
    stopLoading();
    if (viewModel->remoteConfigManager.taskFirstMessagePublisher.value().empty()) return;
    requestGreeting();
}

void ChatRequestFlow::requestGreeting() {
    std::weak_ptr<ChatRequestFlow> weak = weak_from_this();
    requestGreeting(viewModel, chatId, nullptr, [weak](Result<MessageModel> result) {
        if (auto self = weak.lock()) self->handleGreetingReply(result);
    });
}

void ChatRequestFlow::sendUserMessage() {
    stopLoading();
    // std::exchange clears the flag as it reads it. Only the send that follows storeThenSend skips
    // storing, and a later tap stores as usual.
    if (std::exchange(messageStored, false)) return sendStoredMessage();
    // With nothing pending, such as an empty tap, nothing is sent, but loading has already ended.
    if (pendingText.empty()) return;
    const std::string text = std::move(pendingText);
    auto photo = std::move(pendingPhoto);
    // A moved-from string is not guaranteed to be empty, so both fields are cleared to stop a
    // later call from resending.
    pendingText.clear();
    pendingPhoto.reset();
    std::weak_ptr<ChatRequestFlow> weak = weak_from_this();
    viewModel->addUserMessage(text, photo, chatId, nullptr, hooks.scrollToBottomAfterDelay, [weak](Result<MessageModel> stored) {
        auto self = weak.lock();
        if (!self) return;
        if (!stored.ok()) {
            // A failed store goes straight to the popup without reportRequestError, so no API
            // error or request time is logged for it.
            lastAPIError = ErrorModel{stored.error().message, std::to_string(stored.error().code)};
            if (self->hooks.showErrorPopup) self->hooks.showErrorPopup();
            return;
        }
        self->sendStoredMessage();
    });
}

void ChatRequestFlow::sendStoredMessage() {
    // The pending-reply row stays until one of the reply handlers turns it off.
    setProcessing(true);
    // isTextMode is read when sending, so changing it while a request is out affects only the next
    // request.
    if (isTextMode) sendChat();
    else requestImageGeneration();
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

void ChatRequestFlow::handleError(const Error& error) {
    // The error is reported with this flow's start time and popup hook.
    reportRequestError(error, timeGen, hooks.showErrorPopup);
}

void ChatRequestFlow::logSuccess() {
    // Chat, greeting and picture replies all log the same "chat" success value.
    AnalyticService::logEvent(Event::api_success, Json{{"value", "chat"}});
    BaseViewModel::logApiTime(timeGen);
}

void ChatRequestFlow::handleChatReply(const Result<MessageModel>& result) {
    // The row goes away on either outcome, before the error or the answer is handled.
    setProcessing(false);
    if (!result.ok()) return handleError(result.error());
    logSuccess();
    if (hooks.didStoreAnswer) hooks.didStoreAnswer(result.value(), false);
}

void ChatRequestFlow::handleGreetingReply(const Result<MessageModel>& result) {
    setProcessing(false);
    if (!result.ok()) return handleError(result.error());
    logSuccess();
    // true marks the stored answer as the greeting for the screen.
    if (hooks.didStoreAnswer) hooks.didStoreAnswer(result.value(), true);
}

void ChatRequestFlow::handleImageReply(const Result<std::string>& result) {
    setProcessing(false);
    if (!result.ok()) return handleError(result.error());
    logSuccess();
    // The screen gets the address of a picture that has already been loaded and stored.
    if (hooks.didMakePicture) hooks.didMakePicture(result.value());
}
