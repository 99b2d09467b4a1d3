#pragma once

// Told which row of the conversation's action menu was tapped. The menu holds its delegate
// weakly, so an implementer must be a QObject (the conversation screen is).
class ActionChatPopupDelegate {
public:
    virtual ~ActionChatPopupDelegate() = default;
    virtual void didTapRename() = 0;
    virtual void didTapDelete() = 0;
};
