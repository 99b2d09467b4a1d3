// BaseViewController: hosting of the shared popups. Each popup is added once, hidden, over the
// whole screen; showing one sends true on showTabbarPopupPublisher and hiding sends false.

#include "BaseViewController.h"

#include "Dispatch/Schedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Foundation/Log.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Spring.h"

#include <QPointer>


void BaseViewController::addPopup(QWidget* popup) {
    popup->hide();
    // Added once: a second set-up only hides it again.
    if (!ui::constraints(popup).empty()) return;
    ui::addSubview(this, popup);
    ui::layout(popup).edges().equalTo(this);
    popup->raise();
}

void BaseViewController::springIn(QWidget* card) {
    // Lay the card out first, so the spring starts from its real size.
    ui::layoutIfNeeded(this);
    QPointer<QWidget> guard(card);
    ui::springIn(card, 0.8, 0.6, 0.3, 5, [this, guard] {
        if (guard) finishPopupAppearance(guard);
    });
}

void BaseViewController::finishPopupAppearance(QWidget* view) {
    if (auto* v = qobject_cast<ui::View*>(view)) v->setAlpha(1.0);
}

void BaseViewController::addNotificationPopup() { addPopup(notificationPopup); }

void BaseViewController::setupNotificationPopup(std::function<void()> cancelAction, std::function<void()> acceptAction) {
    addPopup(notificationPopup);
    QPointer<BaseViewController> guard(this);
    notificationPopup->hidePopupAction = [guard] {
        if (guard) guard->hideNotificationPopup();
    };
    notificationPopup->cancelAction = [guard, cancelAction] {
        if (!guard) return;
        guard->hideNotificationPopup();
        if (cancelAction) cancelAction();
    };
    notificationPopup->acceptAction = [guard, acceptAction] {
        if (!guard) return;
        guard->hideNotificationPopup();
        if (acceptAction) acceptAction();
    };
}

void BaseViewController::showNotificationPopup(NotificationPopupType type) {
    if (ui::constraints(notificationPopup).empty()) addPopup(notificationPopup);
    notificationPopup->configure(type);
    notificationPopup->show();
    notificationPopup->raise();
    viewModel.modelManager.showTabbarPopupPublisher.accept(true);
    springIn(notificationPopup->frameView);
}

void BaseViewController::hideNotificationPopup() {
    notificationPopup->hide();
    viewModel.modelManager.showTabbarPopupPublisher.accept(false);
}

void BaseViewController::addErrorPopup() { addPopup(errorPopup); }

void BaseViewController::setupErrorPopup() {
    QPointer<BaseViewController> guard(this);
    errorPopup->hidePopupAction = [guard] {
        if (guard) guard->hideErrorPopup();
    };
    errorPopup->contactUsAction = [guard] {
        if (!guard) return;
        guard->sendSupportMail();
        guard->errorPopup->hide();
        guard->viewModel.modelManager.showTabbarPopupPublisher.accept(false);
    };
}

void BaseViewController::showErrorPopup() {
    if (ui::constraints(errorPopup).empty()) addPopup(errorPopup);
    errorPopup->show();
    errorPopup->raise();
    if (seam::lastAPIError) errorPopup->errorModel = seam::lastAPIError;
    springIn(errorPopup->frameView);
    viewModel.modelManager.showTabbarPopupPublisher.accept(true);
}

void BaseViewController::hideErrorPopup() {
    errorPopup->hide();
    viewModel.modelManager.showTabbarPopupPublisher.accept(false);
}

void BaseViewController::selectModel(const ModelVersionModel& version) {
    auto& manager = viewModel.modelManager;
    const bool hasChatHome = manager.hasChatHomePublisher.value();
    oxulog::line(std::string("===> check point 10: ") + (hasChatHome ? "true" : "false"));
    switch (modelChoice(hasChatHome, currentModelVersion, version)) {
    case ModelChoice::confirmChange:
        pendingModelVersion = version;
        manager.showTabbarPopupPublisher.accept(false);
        hideModelPopup();
        showNotificationPopup(NotificationPopupType::changeModel);
        return;
    case ModelChoice::closeOnly:
        manager.showTabbarPopupPublisher.accept(false);
        break;
    case ModelChoice::makeCurrent:
        currentModelVersion = version;
        manager.showTabbarPopupPublisher.accept(false);
        break;
    }
    hideModelPopup();
}

// SEAM: the model chooser (ModelPopup) comes with the chat screens; a screen that hosts it
// overrides this to hide it and stop its sound preview.
void BaseViewController::hideModelPopup() {}
