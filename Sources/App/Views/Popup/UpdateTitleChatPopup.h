#pragma once

#include "Reactive/Rx.h"
#include "Widgets/Button.h"
#include "Widgets/Label.h"
#include "Widgets/TextView.h"
#include "Widgets/View.h"

#include <cstdint>
#include <functional>
#include <string>

class ModelManagerImpl;

// "Rename conversation": a card with the conversation's title in an editable box, "Cancel" and
// "Rename". The host adds it hidden over the screen, sets dismissAction (hide it and empty the
// text view), and before showing it sets chatId and puts the current title into
// titleChatTextView. Rename stores the text exactly as typed (not trimmed) and closes; an empty
// text or no chatId does nothing and the popup stays open. Return in the text is Rename, Escape
// is Cancel.
class UpdateTitleChatPopup : public ui::View {
    Q_OBJECT
public:
    // The shared data manager, and the configured "chat_name" length as it is now.
    explicit UpdateTitleChatPopup(QWidget* parent = nullptr);
    // chatNameLimit: the longest title in characters; 0 means no limit. Read once: a later
    // configuration does not change it.
    UpdateTitleChatPopup(ModelManagerImpl& modelManager, std::int64_t chatNameLimit, QWidget* parent = nullptr);

    ui::Lazy<ui::Button> opacityButton{this};
    ui::Lazy<ui::View> frameView{this};
    ui::Lazy<ui::Label> titleLabel{frameView.get()};
    ui::Lazy<ui::View> titleChatFrame{frameView.get()};
    ui::Lazy<ui::TextView> titleChatTextView{titleChatFrame.get()};
    ui::Lazy<ui::Button> cancelButton{frameView.get()};
    ui::Lazy<ui::Button> renameButton{frameView.get()};

    std::string chatId;
    std::function<void()> dismissAction;

    virtual void setupViews();
    virtual void setupLayout();
    virtual void setupRx();
    virtual void renameChat();

private:
    // Refuses a change that leaves the whole title longer than the limit; an insertion that would
    // pass it is cut to the characters that still fit.
    bool shouldChangeTitle(const QString& current, int location, int length, const QString& replacement);

    ModelManagerImpl& modelManager;
    std::int64_t chatNameLimit;
    rx::DisposeBag disposeBag;
};
