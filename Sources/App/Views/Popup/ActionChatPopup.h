#pragma once

#include "ActionChatPopupDelegate.h"

#include "Reactive/Rx.h"
#include "Views/Components/PopupButton.h"
#include "Widgets/Label.h"
#include "Widgets/ViewController.h"

#include <QPointer>

#include <string>

class ModelManagerImpl;

// The conversation's action menu: its title over the rows "Rename" and "Delete". It changes
// nothing itself: a tap closes the menu and then tells the delegate, which may be gone by then.
// The presenter makes a new menu for each press of the header's menu button, sets the popover
// presentation (270 fixed by 187 wide, no arrow, surface background) and the delegate, and
// presents it. Rows act on every tap; they are not throttled.
class ActionChatPopup : public ui::ViewController {
    Q_OBJECT
public:
    // chatID: the conversation the menu acts on; its title is read from the shared data
    // manager's chat list (or the given one's).
    explicit ActionChatPopup(std::string chatID, QWidget* parent = nullptr);
    ActionChatPopup(std::string chatID, ModelManagerImpl& modelManager, QWidget* parent = nullptr);

    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::View> firstLineView{this};
    ui::Lazy<PopupButton> renameButton{this};
    ui::Lazy<ui::View> secondLineView{this};
    ui::Lazy<PopupButton> deleteButton{this};

    const std::string chatID;

    // The delegate must be a QObject; it is held weakly.
    void setDelegate(ActionChatPopupDelegate* delegate);
    ActionChatPopupDelegate* delegate() const;

    virtual void setupViews();
    virtual void setupLayout();
    virtual void setupRx();

private:
    void rowTapped(void (ActionChatPopupDelegate::*requirement)());

    ModelManagerImpl& modelManager;
    QPointer<QObject> delegateObject;
    ActionChatPopupDelegate* delegateInterface = nullptr;
    rx::DisposeBag disposeBag;
};
