/*
 * Creates a conversation through the home view model and opens it in a chat screen. start stores
 * the conversation and reports an Outcome. openTaskConversation and openNewChat call it, show a
 * popup when the store fails, then open the chat through push, which openChat also uses for an
 * existing id. Every entry asserts the main thread.
 */
#include "ConversationStarter.h"

#include "Dispatch/MainThread.h"

#include "InputBarController.h"

#include "Bases/BaseViewController.h"
#include "Models/ErrorModel.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Views/Chat/ChatViewController.h"
#include "Views/TabHome/TabHomeViewModel.h"

#include "Foundation/Log.h"
#include "Widgets/NavigationController.h"

#include <QApplication>

ConversationStarter::ConversationStarter(std::shared_ptr<TabHomeViewModel> viewModel) : viewModel(std::move(viewModel)) {
    Q_ASSERT(this->viewModel);
}

ConversationStarter::Outcome ConversationStarter::start(const std::string& title, const std::string& tutorID,
                                                        const std::optional<std::string>& taskID) {
    assertMainThread();
    Outcome outcome;
    // No current model version: a default-constructed Outcome comes back and nothing is stored.
    if (!currentModelVersion) return outcome;
    auto id = viewModel->startConversation(title.empty() ? std::string(defaultTitle) : title, tutorID, taskID);
    // A failed store carries its error into the Outcome for showFailure.
    if (!id) {
        outcome.status = Status::failed;
        outcome.error = id.error();
        return outcome;
    }
    outcome.status = Status::stored;
    outcome.chatId = id.value();
    return outcome;
}

ConversationStarter::Outcome ConversationStarter::openTaskConversation(BaseViewController& screen,
                                                                       const std::string& tutorId,
                                                                       const std::string& taskId,
                                                                       const std::string& taskName) {
    assertMainThread();
    Outcome outcome = start(taskName, tutorId, taskId);
    if (outcome.status == Status::failed) showFailure(screen, outcome);
    if (!outcome.ok()) return outcome;
    // A task conversation opens with no first message, in text mode, with no image, and keeps the
    // bottom bar.
    push(screen, outcome.chatId, {}, true, std::nullopt, false);
    return outcome;
}

ConversationStarter::Outcome ConversationStarter::openNewChat(BaseViewController& screen, InputBarController& bar) {
    assertMainThread();
    const std::string text = bar.text().toStdString();
    // An empty input bar opens nothing and returns a default Outcome.
    if (text.empty()) return {};
    if (!currentModelVersion) return {};
    oxulog::line("==========> " + currentModelVersion->id);
    // The new chat always takes defaultTitle, never the typed text.
    Outcome outcome = start(defaultTitle);
    if (outcome.status == Status::failed) showFailure(screen, outcome);
    if (!outcome.ok()) return outcome;
    ChatViewController* chat = push(screen, outcome.chatId, text, bar.isTextMode, bar.imageMess, false);
    // Emptied after the push; when there is no navigation controller push returns null, yet the
    // stored conversation still empties the bar.
    bar.resetInputBar();
    // The keys follow the conversation: what is typed next lands in its bar, not nowhere.
    if (chat && chat->isViewLoaded()) chat->openKeyboard();
    else if (QWidget* focused = QApplication::focusWidget(); focused && screen.isAncestorOf(focused)) focused->clearFocus();
    return outcome;
}

void ConversationStarter::openChat(BaseViewController& screen, const std::string& chatId) {
    assertMainThread();
    push(screen, chatId, {}, true, std::nullopt, true);
}

void ConversationStarter::showFailure(BaseViewController& screen, const Outcome& outcome) {
    // With no error attached, a generic "ChatHistory" error with code -1 is reported.
    const Error error = outcome.error.value_or(Error{"ChatHistory", -1, "The conversation could not be saved."});
    oxulog::warning("===> New conversation not saved: " + error.message);
    lastAPIError = ErrorModel{"The conversation could not be saved: " + error.message, std::to_string(error.code)};
    screen.showErrorPopup();
}

ChatViewController* ConversationStarter::push(BaseViewController& screen, const std::string& chatId,
                                             const std::string& firstMessage, bool isTextMode,
                                             const std::optional<QImage>& image, bool hidesBottomBar) {
    assertMainThread();
    ui::NavigationController* navigation = screen.navigationController();
    if (!navigation) return nullptr;
    auto* chat = new ChatViewController();
    chat->setConversation(chatId, firstMessage, isTextMode, image);
    // Only openChat hides the bottom bar; both new-conversation paths keep it.
    chat->hidesBottomBarWhenPushed = hidesBottomBar;
    navigation->pushViewController(chat, true);
    return chat;
}
