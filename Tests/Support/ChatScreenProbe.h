#pragma once

#include "Views/Chat/ChatViewController.h"

// The conversation screen's own state, which it keeps private: tests read it to check what the
// screen decided and set it to put the screen in a state that is slow to reach by taps.
class ChatScreenProbe {
public:
    explicit ChatScreenProbe(ChatViewController* screen) : screen(*screen) { Q_ASSERT(screen); }

    const std::string& chatId() const { return screen.chatId; }
    const std::string& firstMessage() const { return screen.firstMessage; }
    bool& isTextMode() { return screen.isTextMode; }
    bool& isCanTapImage() { return screen.isCanTapImage; }
    bool& isProcessing() { return screen.isProcessing; }
    bool isDeinit() const { return screen.isDeinit; }
    ChatInputMode chatMode() const { return screen.chatMode; }
    std::optional<QImage>& imageMess() { return screen.imageMess; }
    static SendButtonState& sendButtonState() { return ChatViewController::sendButtonState; }
    const std::optional<MessageModel>& editMessageModel() const { return screen.editMessageModel; }

private:
    ChatViewController& screen;
};
