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
#include "Widgets/ScreenLeaving.h"

// ---------------------------------------------------------------------------------------------
// Loading state and the access token

void ChatViewController::startLoading() {
    timeGen = Clock::shared()->now();
    loading = true;
    loadingView->startAnimating();
    inputChatView->sendButton->setEnabled(false);
}

void ChatViewController::stopLoading() {
    // The message is stored, or being stored by the view model, or back in the bar with the error.
    unstoredMessage.release();
    loading = false;
    loadingView->stopAnimating();
    inputChatView->sendButton->setEnabled(!isProcessing);
}

void ChatViewController::setProcessing(bool processing) {
    isProcessing = processing;
    inputChatView->sendButton->setEnabled(!loading && !isProcessing);
}

void ChatViewController::checkAccessTokenAndSend(bool isGreeting) {
    // The check decides at once: its continuations run before it returns.
    BaseViewModel::checkAccessToken(
        BaseViewModel::tokenCheckNow(), viewModel, [this] { stopLoading(); }, false,
        [this](std::int64_t now) { fetchAccessToken(now); },
        [this, isGreeting] {
            if (isGreeting) startTaskGreeting();
            else sendUserMessage();
        });
}

void ChatViewController::fetchAccessToken(std::int64_t now) {
    ChatRequestFlow::fetchAccessToken(viewModel, userDefault.authenConfig().clientId, now, this,
                                      [this](bool success) { handleAccessTokenResult(success); });
}

void ChatViewController::handleAccessTokenResult(bool success) {
    // The steps run before continueAfterAccessToken returns.
    ChatRequestFlow::TokenSteps steps;
    steps.stopLoading = [this] { stopLoading(); };
    // Failing as the screen leaves, the message is not taken back into a bar that goes with the
    // screen: it goes on as it would once the screen had gone, into its conversation.
    if (!success && ui::isOnLeavingScreen(this)) steps.stopLoading = [this] {
        handOnUnstoredMessage();
        stopLoading();
    };
    steps.showError = [this] { presentErrorPopup(); };
    steps.startTaskGreeting = [this] { startTaskGreeting(); };
    steps.sendUserMessage = [this] { sendUserMessage(); };
    ChatRequestFlow::continueAfterAccessToken(success, timeGen, chatModel, steps);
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
    ChatRequestFlow::requestGreeting(viewModel, chatId, this, [this](Result<MessageModel> result) { handleGreetingReply(result); });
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
    if (editMessageModel) {
        if (!imageMess) {
            oxulog::line("===> Edit message 2");
            applyEditedMessage(*editMessageModel, std::nullopt);
            return;
        }
        // The banner's close button and "Edit" on another message stay live while the photo is
        // scaled: the scaled photo belongs to the edit that was open when the send started, and
        // is dropped when that edit was closed or another one began in the meantime.
        const MessageModel edited = *editMessageModel;
        const std::uint64_t edit = editSession;
        imageService.resizeToBase64Async(*imageMess, viewModel->remoteConfigManager.maximumInputImageSizePublisher.value(),
                                         this, [this, edited, edit](std::optional<std::string> image) {
                                             if (edit != editSession) {
                                                 oxulog::line("===> Edit message closed while its photo was scaled");
                                                 submitting = false;
                                                 stopLoading();
                                                 return;
                                             }
                                             if (!image || image->empty()) {
                                                 oxulog::line("===> Edit message 3");
                                                 showFailure(Error{"", -1, "The photo could not be prepared for sending."});
                                                 return;
                                             }
                                             oxulog::line("===> Edit message 4: " + std::to_string(image->size()) +
                                                          " chars of base64 PNG");
                                             applyEditedMessage(edited, image);
                                         });
        return;
    }
    // From here the view model stores the message, whether or not this screen stays.
    unstoredMessage.release();
    viewModel->addUserMessage(
        textInput, imageMess, chatId, this, [this] { scrollToBottomAfterDelay(); },
        [this](Result<MessageModel> stored) {
            if (!stored.ok()) {
                // Nothing was stored: nothing is sent, and the text and photo stay in the bar.
                showFailure(stored.error());
                return;
            }
            stopLoading();
            submitting = false;
            sendAfterStoring();
        });
}

void ChatViewController::applyEditedMessage(const MessageModel& original, const std::optional<std::string>& image) {
    const MessageModel edited(original.id, original.role, textInput, image);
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
    setProcessing(true);
    runAfterDelay(0.1, [this] { resetInputBar(); });
    sendStoredConversation();
}

void ChatViewController::sendChat() {
    ChatRequestFlow::requestChat(viewModel, chatId, this, [this](Result<MessageModel> result) { handleChatReply(result); });
}

void ChatViewController::requestImageGeneration() {
    ChatRequestFlow::requestImage(viewModel, chatId, this, [this](Result<std::string> result) { handleImageReply(result); });
}

// ---------------------------------------------------------------------------------------------
// Replies

void ChatViewController::handleReplyError(const Error& error) {
    // The request step already renewed a refused token and sent again: this is the outcome.
    ChatRequestFlow::reportRequestError(error, timeGen, [this] { presentErrorPopup(); });
}

void ChatViewController::logReplySuccess() {
    AnalyticService::logEvent(Event::api_success, Json{{"value", "chat"}});
    BaseViewModel::logApiTime(timeGen);
}

bool ChatViewController::isMuted() const { return userDefault.voiceConfig().isMute; }

void ChatViewController::handleGreetingReply(const Result<MessageModel>& result) {
    setProcessing(false);
    chatTableView->reloadData();
    if (!result.ok()) return handleReplyError(result.error());
    oxulog::line("===> greeting reply: " + result.value().id);
    runAfterDelay(0.35, [this] { scrollToBottom(); });
    checkRatingPopup();
    logReplySuccess();
    if (!isMuted()) speakMessage(result.value());
}

void ChatViewController::handleChatReply(const Result<MessageModel>& result) {
    setProcessing(false);
    chatTableView->reloadData();
    if (!result.ok()) return handleReplyError(result.error());
    oxulog::line("===> chat reply: " + result.value().id);
    logReplySuccess();
    if (!isMuted()) speakMessage(result.value());
    checkRatingPopup();
    runAfterDelay(0.35, [this] { scrollToBottom(); });
}

void ChatViewController::handleImageReply(const Result<std::string>& result) {
    setProcessing(false);
    chatTableView->reloadData();
    if (!result.ok()) return handleReplyError(result.error());
    oxulog::line("===> image reply: " + result.value());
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
    // The popup takes the focus from the message bar as it shows and gives it back as it hides.
    rating->checkRatingPopup();
}

void ChatViewController::presentErrorPopup() {
    showErrorPopup();
    // SEAM: the base screen's popup still reads its own stand-in of the last error; hand it the
    // service client's until the base screen reads lastAPIError itself.
    if (lastAPIError) errorPopup->errorModel = lastAPIError;
}
