#pragma once

#include "Bases/BaseViewController.h"

// The settings tab: for now its header alone; the screen's content comes later.
class TabSettingViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit TabSettingViewController(QWidget* parent = nullptr) : BaseViewController(parent) {}

protected:
    void setupViews() override;
    void viewDidAppear(bool animated) override;
};
