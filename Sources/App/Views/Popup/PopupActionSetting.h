#pragma once

#include "PopupActionSettingDelegate.h"

#include "Bases/BaseViewController.h"
#include "Views/Components/PopupButton.h"

#include <QPointer>

// A one-row popup, "Settings": it closes itself and pushes a new settings screen onto its
// delegate's navigation stack.
class PopupActionSetting : public BaseViewController {
    Q_OBJECT
public:
    explicit PopupActionSetting(QWidget* parent = nullptr) : BaseViewController(parent) {}

    ui::Lazy<PopupButton> settingButton{this};

    // The delegate must be a ui::ViewController; it is held weakly.
    void setDelegate(PopupActionSettingDelegate* delegate);
    PopupActionSettingDelegate* delegate() const;

protected:
    void setupViews() override;
    void setupRx() override;

private:
    QPointer<ui::ViewController> delegateScreen;
    PopupActionSettingDelegate* delegateInterface = nullptr;
};
