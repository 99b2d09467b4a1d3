// ChatViewController: the send cycle (loading state, access token, storing the user's message,
// the chat, greeting and picture requests) and the three reply handlers.

#include "ChatViewController.h"

#include "ChatRequestFlow.h"
#include "ChatViewModel.h"

#include "Models/ErrorModel.h"
#include "Services/AnalyticService.h"
#include "Services/HapticsManager.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Components/InputChatView.h"
#include "Views/Components/SendInputButton.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/Popup/RatingPrompt.h"

#include "Dispatch/Clock.h"
#include "Foundation/Log.h"
#include "Widgets/ActivityIndicator.h"

// ---------------------------------------------------------------------------------------------
// Loading state and the access token

void ChatViewController::startLoading() {
    timeGen = Clock::shared()->now();
    loading = true;
    loadingView->startAnimating();
    inputChatView->sendButton->setEnabled(false);
}

void ChatViewController::stopLoading() {
    loading = false;
    loadingView->stopAnimating();
    inputChatView->sendButton->setEnabled(true);
}

void ChatViewController::checkAccessTokenAndSend(bool isGreeting) {
    QPointer<ChatViewController> self(this);
    BaseViewModel::checkAccessToken(
        BaseViewModel::tokenCheckNow(), viewModel,
        [self] {
            if (self) self->stopLoading();
        },
        isAccessToken,
        [self](std::int64_t now) {
            if (self) self->fetchAccessToken(now);
        },
        [self, isGreeting] {
            if (!self) return;
            if (isGreeting) self->startTaskGreeting();
            else self->sendUserMessage();
        });
}

void ChatViewController::fetchAccessToken(std::int64_t now) {
    QPointer<ChatViewController> self(this);
    ChatRequestFlow::fetchAccessToken(viewModel, userDefault.authenConfig().clientId, now, [self](bool success) {
        if (self) self->handleAccessTokenResult(success);
    });
}

void ChatViewController::handleAccessTokenResult(bool success) {
    if (!success) {
        // The token step stored the error the popup shows.
        BaseViewModel::logApiTime(timeGen);
        isAccessToken = false;
        stopLoading();
        presentErrorPopup();
        return;
    }
    stopLoading();
    oxulog::line(std::string("===========> isAccessToken ") + (isAccessToken ? "true" : "false"));
    if (!chatModel) return;
    if (ChatViewModel::hasTask(*chatModel) && chatModel->messageList.empty()) {
        oxulog::line("========> Task First Message");
        if (isAccessToken) requestGreeting();
        else startTaskGreeting();
        return;
    }
    if (isAccessToken) {
        // The repeat after a renewal: the stored messages go again, nothing new is stored.
        sendStoredConversation();
        return;
    }
    sendUserMessage();
}

void ChatViewController::sendStoredConversation() {
    if (isTextMode) sendChat();
    else requestImageGeneration();
}

// ---------------------------------------------------------------------------------------------
// Greeting and the user's message

void ChatViewController::startTaskGreeting() {
    // An empty template asks for no greeting; the loading state the opening started ends anyway.
    stopLoading();
    if (viewModel->remoteConfigManager.taskFirstMessagePublisher.value().empty()) return;
    requestGreeting();
}

void ChatViewController::requestGreeting() {
    QPointer<ChatViewController> self(this);
    viewModel->requestGreeting(chatId, [self](Result<MessageModel> result) {
        if (self) self->handleGreetingReply(result);
    });
}

void ChatViewController::sendUserMessage() {
    if (focusEmptyInput()) {
        stopLoading();
        return;
    }
    // The loading state lasts while the message (and its photo) is prepared and stored.
    submitMessage();
}

void ChatViewController::submitMessage() {
    textInput = inputText().toStdString();
    submitting = true;
    QPointer<ChatViewController> self(this);
    if (editMessageModel) {
        if (!imageMess) {
            oxulog::line("===> Edit message 2");
            applyEditedMessage(std::nullopt);
            return;
        }
        imageService.resizeToBase64Async(*imageMess, viewModel->remoteConfigManager.maximumInputImageSizePublisher.value(),
                                         [self](std::optional<std::string> image) {
                                             if (!self) return;
                                             if (!image || image->empty()) {
                                                 oxulog::line("===> Edit message 3");
                                                 self->showFailure(Error{"", -1, "The photo could not be prepared for sending."});
                                                 return;
                                             }
                                             oxulog::line("===> Edit message 4: " + std::to_string(image->size()) +
                                                          " chars of base64 PNG");
                                             self->applyEditedMessage(image);
                                         });
        return;
    }
    viewModel->addUserMessage(
        textInput, imageMess, chatId,
        [self] {
            if (self) self->scrollToBottomAfterDelay();
        },
        [self](Result<MessageModel> stored) {
            if (!self) return;
            if (!stored.ok()) {
                // Nothing was stored: nothing is sent, and the text and photo stay in the bar.
                self->showFailure(stored.error());
                return;
            }
            self->stopLoading();
            self->submitting = false;
            self->sendAfterStoring();
        });
}

void ChatViewController::applyEditedMessage(const std::optional<std::string>& image) {
    const MessageModel edited(editMessageModel->id, editMessageModel->role, textInput, image);
    if (auto written = viewModel->modelManager.editMessage(chatId, edited); !written) {
        showFailure(written.error());
        return;
    }
    editMessageModel.reset();
    stopLoading();
    submitting = false;
    sendAfterStoring();
}

void ChatViewController::showFailure(const Error& error) {
    submitting = false;
    stopLoading();
    lastAPIError = ErrorModel{error.message, std::to_string(error.code)};
    presentErrorPopup();
}

void ChatViewController::sendAfterStoring() {
    if (userDefault.isOnHaptic()) HapticsManager::playLightImpact();
    audioService.setAudioPlayer(nullptr);
    isProcessing = true;
    runAfterDelay(0.1, [this] { resetInputBar(); });
    sendStoredConversation();
}

void ChatViewController::sendChat() {
    QPointer<ChatViewController> self(this);
    ChatRequestFlow::requestChat(viewModel, chatId, [self](Result<MessageModel> result) {
        if (self) self->handleChatReply(result);
    });
}

void ChatViewController::requestImageGeneration() {
    QPointer<ChatViewController> self(this);
    ChatRequestFlow::requestImage(viewModel, chatId, [self](Result<std::string> result) {
        if (self) self->handleImageReply(result);
    });
}

// ---------------------------------------------------------------------------------------------
// Replies

void ChatViewController::handleReplyError(const Error& error, bool isGreeting) {
    if (ChatRequestFlow::isRenewable(error, isAccessToken)) {
        isAccessToken = true;
        checkAccessTokenAndSend(isGreeting);
        return;
    }
    lastAPIError = ErrorModel{error.message, std::to_string(error.code)};
    BaseViewModel::logApiError(true, error.code, error.message);
    isAccessToken = false;
    presentErrorPopup();
    BaseViewModel::logApiTime(timeGen);
}

void ChatViewController::logReplySuccess() {
    AnalyticService::logEvent(Event::api_success, Json{{"value", "chat"}});
    BaseViewModel::logApiTime(timeGen);
    isAccessToken = false;
}

bool ChatViewController::isMuted() const { return userDefault.voiceConfig().isMute; }

void ChatViewController::handleGreetingReply(const Result<MessageModel>& result) {
    isProcessing = false;
    chatTableView->reloadData();
    if (!result.ok()) return handleReplyError(result.error(), true);
    oxulog::line("===> greeting reply: " + result.value().id);
    runAfterDelay(0.35, [this] { scrollToBottom(); });
    checkRatingPopup();
    logReplySuccess();
    if (!isMuted()) speakMessage(result.value());
}

void ChatViewController::handleChatReply(const Result<MessageModel>& result) {
    isProcessing = false;
    chatTableView->reloadData();
    if (!result.ok()) return handleReplyError(result.error(), false);
    oxulog::line("===> chat reply: " + result.value().id);
    logReplySuccess();
    if (!isMuted()) speakMessage(result.value());
    checkRatingPopup();
    runAfterDelay(0.35, [this] { scrollToBottom(); });
}

void ChatViewController::handleImageReply(const Result<std::string>& result) {
    if (!result.ok()) {
        // During a renewal the pending row stays: the picture is still on its way.
        if (!ChatRequestFlow::isRenewable(result.error(), isAccessToken)) {
            isProcessing = false;
            chatTableView->reloadData();
        }
        return handleReplyError(result.error(), false);
    }
    oxulog::line("===> image reply: " + result.value());
    isProcessing = false;
    chatTableView->reloadData();
    runAfterDelay(0.35, [this] { scrollToBottom(); });
    checkRatingPopup();
    logReplySuccess();
}

void ChatViewController::scrollToBottom() {
    if (userDefault.isOnHaptic()) HapticsManager::playLightImpact();
    ::scrollToLastRow(chatTableView);
}

void ChatViewController::scrollToBottomAfterDelay() {
    runAfterDelay(0.35, [this] { scrollToBottom(); });
}

void ChatViewController::checkRatingPopup() {
    QPointer<ChatViewController> self(this);
    rating->checkRatingPopup([self] {
        if (self) self->inputChatView->inputTextView->clearFocus();
    });
}

void ChatViewController::presentErrorPopup() {
    showErrorPopup();
    // SEAM: the base screen's popup still reads its own stand-in of the last error; hand it the
    // service client's until the base screen reads lastAPIError itself.
    if (lastAPIError) errorPopup->errorModel = lastAPIError;
}
