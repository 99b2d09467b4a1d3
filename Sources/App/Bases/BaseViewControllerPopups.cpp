// BaseViewController: hosting of the shared popups. Each popup is added once, hidden, over the
// whole screen; showing one sends true on showTabbarPopupPublisher and hiding sends false.

#include "BaseViewController.h"

#include "Dispatch/Schedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Foundation/Log.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Spring.h"

#include <QApplication>

#include <QPointer>


namespace {
// Ends editing in a view: a focused field inside it gives the focus up.
void endEditing(QWidget* view) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == view || view->isAncestorOf(focused))) focused->clearFocus();
}
}  // namespace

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

void BaseViewController::setupModelChangeConfirmation() {
    QPointer<BaseViewController> guard(this);
    setupNotificationPopup({}, [guard] {
        if (guard) guard->confirmModelChange();
    });
}

void BaseViewController::confirmModelChange() {
    // Only a confirmation the model choice asked for has a version waiting; without one the
    // current version stays rather than becoming none.
    if (pendingModelVersion) currentModelVersion = pendingModelVersion;
    viewModel.modelManager.hasChatHomePublisher.accept(false);
    // The popup's hide already refreshed the header, before the version changed.
    if (baseHeader.isBuilt()) refreshModelAvatar();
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
    if (lastAPIError) errorPopup->errorModel = lastAPIError;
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

void BaseViewController::refreshModelAvatar() {
    baseHeader->setModelAvatar(currentModelVersion ? QString::fromStdString(currentModelVersion->avatar) : QString());
}

void BaseViewController::setupModelPopup() {
    addPopup(pickModelPopup);
    refreshModelAvatar();
    QPointer<BaseViewController> guard(this);
    baseHeader->pickModelButton->tap()
        .observeOn(Schedulers::main())
        .subscribe([guard](const Unit&) {
            if (guard) guard->showModelPopup();
        })
        .disposedBy(disposeBag);
    pickModelPopup->dismissAction = [guard] {
        if (guard) guard->hideModelPopup();
    };
    pickModelPopup->selectModelAction = [guard](const ModelVersionModel& version) {
        if (guard) guard->selectModel(version);
    };
    viewModel.modelManager.showTabbarPopupPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe([guard](bool shown) {
            if (guard && !shown) guard->refreshModelAvatar();
        })
        .disposedBy(disposeBag);
}

void BaseViewController::showModelPopup() {
    if (ui::constraints(pickModelPopup).empty()) addPopup(pickModelPopup);
    viewModel.modelManager.showTabbarPopupPublisher.accept(true);
    pickModelPopup->show();
    pickModelPopup->raise();
    pickModelPopup->updateSoundPreview(true);
    endEditing(this);
    springIn(pickModelPopup->frameView);
}

void BaseViewController::hideModelPopup() {
    // A screen that never opened the chooser has nothing to close.
    if (!pickModelPopup.isBuilt()) return;
    viewModel.modelManager.showTabbarPopupPublisher.accept(false);
    pickModelPopup->hide();
    pickModelPopup->updateSoundPreview(false);
    if (baseHeader.isBuilt()) refreshModelAvatar();
}

std::string tutorIdeaText;

void BaseViewController::setupTutorCreatePopup(std::function<void()> createTutor) {
    addPopup(tutorCreatePopup);
    QPointer<BaseViewController> guard(this);
    tutorCreatePopup->dismissAction = [guard] {
        if (!guard) return;
        guard->tutorCreatePopup->setLoading(false);
        guard->hideTutorCreatePopup();
        endEditing(guard);
    };
    tutorCreatePopup->createAction = [guard, createTutor] {
        if (!guard) return;
        tutorIdeaText = guard->tutorCreatePopup->inputTextField->text().toStdString();
        if (tutorIdeaText.empty()) return;
        guard->tutorCreatePopup->setLoading(true);
        endEditing(guard);
        if (createTutor) createTutor();
    };
}

void BaseViewController::showTutorCreatePopup() {
    if (ui::constraints(tutorCreatePopup).empty()) addPopup(tutorCreatePopup);
    tutorCreatePopup->show();
    tutorCreatePopup->raise();
    springIn(tutorCreatePopup->frameView);
    viewModel.modelManager.showTabbarPopupPublisher.accept(true);
}

void BaseViewController::hideTutorCreatePopup() {
    tutorCreatePopup->hide();
    tutorCreatePopup->inputTextField->setText(QString());
    tutorCreatePopup->setLoading(false);
    viewModel.modelManager.showTabbarPopupPublisher.accept(false);
    tutorIdeaText.clear();
}

void BaseViewController::setupUpdateTitleChatPopup() {
    addPopup(updateTitleChatPopup);
    QPointer<BaseViewController> guard(this);
    updateTitleChatPopup->dismissAction = [guard] {
        if (guard) guard->hideUpdateTitleChatPopup();
    };
}

void BaseViewController::showUpdateTitleChatPopup(const std::string& chatId, const std::string& title) {
    if (ui::constraints(updateTitleChatPopup).empty()) addPopup(updateTitleChatPopup);
    updateTitleChatPopup->chatId = chatId;
    updateTitleChatPopup->show();
    updateTitleChatPopup->raise();
    updateTitleChatPopup->titleChatTextView->setText(QString::fromStdString(title));
    springIn(updateTitleChatPopup->frameView);
    viewModel.modelManager.showTabbarPopupPublisher.accept(true);
}

void BaseViewController::hideUpdateTitleChatPopup() {
    updateTitleChatPopup->hide();
    updateTitleChatPopup->titleChatTextView->setText(QString());
    viewModel.modelManager.showTabbarPopupPublisher.accept(false);
}
