#pragma once

#include "Bases/BaseViewController.h"

// The home tab: for now its header alone; the screen's content comes later.
class TabHomeViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit TabHomeViewController(QWidget* parent = nullptr) : BaseViewController(parent) {}

protected:
    void setupViews() override;
    void viewDidAppear(bool animated) override;
};
