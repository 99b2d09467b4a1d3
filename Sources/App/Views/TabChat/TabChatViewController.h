#pragma once

#include "Bases/BaseViewController.h"

// The chat history tab: for now its header alone; the screen's content comes later.
class TabChatViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit TabChatViewController(QWidget* parent = nullptr) : BaseViewController(parent) {}

protected:
    void setupViews() override;
    void viewDidAppear(bool animated) override;
};
