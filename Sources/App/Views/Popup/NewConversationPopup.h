#pragma once

#include "Bases/BaseViewController.h"
#include "Views/Components/PopupButton.h"

// A one-row menu, "New Conversation", on a rounded card. Nothing opens it yet; a tap on its row
// only closes it.
class NewConversationPopup : public BaseViewController {
    Q_OBJECT
public:
    explicit NewConversationPopup(QWidget* parent = nullptr) : BaseViewController(parent) {}

    ui::Lazy<PopupButton> newButton{this};

protected:
    void setupViews() override;
    void setupRx() override;
};
