/*
 * Shows one Settings row. A tap closes the popup and pushes a new TabSettingViewController onto
 * the delegate screen's navigation controller. The delegate is stored twice: as a QPointer to its
 * ViewController side, and as the raw interface pointer. delegate() returns the interface only
 * while the QPointer is still set, so a destroyed screen reads as no delegate.
 */
#include "PopupActionSetting.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/DesignScale.h"
#include "Views/TabSetting/TabSettingViewController.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"

void PopupActionSetting::setDelegate(PopupActionSettingDelegate* delegate) {
    // A delegate that is not a ViewController fails the dynamic_cast, which leaves both pointers
    // null.
    delegateScreen = dynamic_cast<ui::ViewController*>(delegate);
    delegateInterface = delegateScreen ? delegate : nullptr;
}

PopupActionSettingDelegate* PopupActionSetting::delegate() const { return delegateScreen ? delegateInterface : nullptr; }

void PopupActionSetting::setupViews() {
    BaseViewController::setupViews();
    setBackgroundColor(AppColor::cellBackground);
    setCornerRadius(20 * designScale());
    setClipsToBounds(true);
    settingButton->actionTitleLabel->setText(QStringLiteral("Settings"));
    settingButton->actionIconImageView->setImageNamed(QStringLiteral("icon_setting"));
    ui::addSubview(this, settingButton);
    ui::layout(settingButton).edges().equalTo(this);
}

void PopupActionSetting::setupRx() {
    BaseViewController::setupRx();
    settingButton->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) {
            // Read the delegate first: dismissing deletes the popup later.
            QPointer<ui::ViewController> screen = delegate() ? delegateScreen : nullptr;
            dismiss(true);
            if (!screen) return;
            // A screen outside any navigation controller gets nothing pushed; the popup still
            // closes.
            if (auto* navigation = screen->navigationController())
                navigation->pushViewController(new TabSettingViewController(), true);
        }))
        .disposedBy(disposeBag);
}
