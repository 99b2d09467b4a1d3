#pragma once

#include "Foundation/Error.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>

class BaseViewController;
class ChatViewController;
class InputBarController;
class TabHomeViewModel;

// Starts conversations the way the home and history tabs do: a new record in the chat list "1"
// (made when missing) with a unique time id, the current model version, and the task's name or
// "New Conversation" as title; it is written and published before the conversation screen is
// pushed. When the write fails nothing opens, the bar keeps its text and photo, and the screen's
// error popup says why.
//
// A tab calls, from its task taps and its input bar's sendAction:
//   ConversationStarter(viewModel).openTaskConversation(*this, tutorId, taskId, taskName);
//   ConversationStarter(viewModel).openNewChat(*this, *inputBar);
// Main thread only.
class ConversationStarter {
public:
    enum class Status {
        noModelVersion,  // no current model version: nothing stored, nothing reported
        stored,          // chatId is in the chat list
        failed,          // the history could not be read or written: error says why
    };
    struct Outcome {
        Status status = Status::noModelVersion;
        std::string chatId;
        std::optional<Error> error;
        bool ok() const { return status == Status::stored; }
    };

    static constexpr const char* defaultTitle = "New Conversation";

    explicit ConversationStarter(std::shared_ptr<TabHomeViewModel> viewModel);

    // Stores a new conversation (empty title: "New Conversation").
    [[nodiscard]] Outcome start(const std::string& title, const std::string& tutorID = "",
                                const std::optional<std::string>& taskID = std::nullopt);

    // A task tap: stores the task's conversation and pushes the conversation screen, which greets.
    Outcome openTaskConversation(BaseViewController& screen, const std::string& tutorId, const std::string& taskId,
                                 const std::string& taskName);
    // A send from the bar: empty text does nothing; otherwise stores "New Conversation", pushes
    // the conversation screen with the text, output mode and photo, clears the bar and moves the
    // keys to the conversation's bar, so that typing goes on there. On a failure the bar is left
    // as it was.
    Outcome openNewChat(BaseViewController& screen, InputBarController& bar);

    // Reopens a stored conversation, hiding the tab bar.
    static void openChat(BaseViewController& screen, const std::string& chatId);

private:
    void showFailure(BaseViewController& screen, const Outcome& outcome);
    // The pushed screen; null without a navigation stack.
    static ChatViewController* push(BaseViewController& screen, const std::string& chatId, const std::string& firstMessage,
                     bool isTextMode, const std::optional<QImage>& image, bool hidesBottomBar);

    std::shared_ptr<TabHomeViewModel> viewModel;
};
