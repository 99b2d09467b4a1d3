// BaseViewController: hosting of the shared popups. Each popup is added once, hidden, over the
// whole screen; while one shows it holds the tab bar's dimming (TabbarDimming), which sends true
// on showTabbarPopupPublisher as it shows and what is due as it hides or goes with its screen. A
// screen on its way out (popped or dismissed) shows none: it would go with the screen a moment later.

#include "BaseViewController.h"

#include "TabbarDimming.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Foundation/Log.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "System/ReviewRequester.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/ScreenLeaving.h"
#include "Widgets/Spring.h"

#include <QApplication>
#include <QTextCursor>

namespace {
// Shows a shared popup over its screen; it holds the tab bar's dimming while it shows.
void showDimming(QWidget* popup) {
    popup->show();
    popup->raise();
    TabbarDimming::shared().hold(popup);
}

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
    ui::springIn(card, 0.8, 0.6, 0.3, 5, whileAlive(card, [this, card] { finishPopupAppearance(card); }));
}

void BaseViewController::finishPopupAppearance(QWidget* view) {
    if (auto* v = qobject_cast<ui::View*>(view)) v->setAlpha(1.0);
}

void BaseViewController::addNotificationPopup() { addPopup(notificationPopup); }

void BaseViewController::setupNotificationPopup(std::function<void()> cancelAction, std::function<void()> acceptAction) {
    addPopup(notificationPopup);
    notificationPopup->hidePopupAction = whileAlive(this, [this] { hideNotificationPopup(); });
    notificationPopup->cancelAction = whileAlive(this, [this, cancelAction] {
        hideNotificationPopup();
        if (cancelAction) cancelAction();
    });
    notificationPopup->acceptAction = whileAlive(this, [this, acceptAction] {
        hideNotificationPopup();
        if (acceptAction) acceptAction();
    });
}

void BaseViewController::setupModelChangeConfirmation() {
    setupNotificationPopup({}, whileAlive(this, [this] { confirmModelChange(); }));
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
    if (ui::isOnLeavingScreen(this)) return;
    if (ui::constraints(notificationPopup).empty()) addPopup(notificationPopup);
    notificationPopup->configure(type);
    showDimming(notificationPopup);
    springIn(notificationPopup->frameView);
}

void BaseViewController::hideNotificationPopup() { notificationPopup->hide(); }

void BaseViewController::addErrorPopup() { addPopup(errorPopup); }

void BaseViewController::setupErrorPopup() {
    errorPopup->hidePopupAction = whileAlive(this, [this] { hideErrorPopup(); });
    errorPopup->contactUsAction = whileAlive(this, [this] {
        // Hidden first, so that the focus it hands back is what a popup about a missing mail
        // program hands back in turn.
        errorPopup->hide();
        sendSupportMail();
    });
}

void BaseViewController::showErrorPopup() {
    if (ui::isOnLeavingScreen(this)) return;
    if (ui::constraints(errorPopup).empty()) addPopup(errorPopup);
    showDimming(errorPopup);
    if (lastAPIError) errorPopup->errorModel = lastAPIError;
    springIn(errorPopup->frameView);
}

void BaseViewController::hideErrorPopup() { errorPopup->hide(); }

void BaseViewController::selectModel(const ModelVersionModel& version) {
    auto& manager = viewModel.modelManager;
    const bool hasChatHome = manager.hasChatHomePublisher.value();
    oxulog::line(std::string("===> check point 10: ") + (hasChatHome ? "true" : "false"));
    switch (modelChoice(hasChatHome, currentModelVersion, version)) {
    case ModelChoice::confirmChange:
        pendingModelVersion = version;
        hideModelPopup();
        showNotificationPopup(NotificationPopupType::changeModel);
        return;
    case ModelChoice::closeOnly: break;
    case ModelChoice::makeCurrent: currentModelVersion = version; break;
    }
    hideModelPopup();
}

void BaseViewController::refreshModelAvatar() {
    baseHeader->setModelAvatar(currentModelVersion ? QString::fromStdString(currentModelVersion->avatar) : QString());
}

void BaseViewController::setupModelPopup() {
    addPopup(pickModelPopup);
    refreshModelAvatar();
    baseHeader->pickModelButton->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) { showModelPopup(); }))
        .disposedBy(disposeBag);
    pickModelPopup->dismissAction = whileAlive(this, [this] { hideModelPopup(); });
    pickModelPopup->selectModelAction = whileAlive(this, [this](const ModelVersionModel& version) { selectModel(version); });
    viewModel.modelManager.showTabbarPopupPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](bool shown) {
            if (!shown) refreshModelAvatar();
        }))
        .disposedBy(disposeBag);
}

void BaseViewController::showModelPopup() {
    if (ui::isOnLeavingScreen(this)) return;
    if (ui::constraints(pickModelPopup).empty()) addPopup(pickModelPopup);
    showDimming(pickModelPopup);
    pickModelPopup->updateSoundPreview(true);
    springIn(pickModelPopup->frameView);
}

void BaseViewController::hideModelPopup() {
    // A screen that never opened the chooser has nothing to close.
    if (!pickModelPopup.isBuilt()) return;
    pickModelPopup->hide();
    pickModelPopup->updateSoundPreview(false);
    if (baseHeader.isBuilt()) refreshModelAvatar();
}

std::string tutorIdeaText;

void BaseViewController::setupTutorCreatePopup(std::function<void()> createTutor) {
    addPopup(tutorCreatePopup);
    tutorCreatePopup->dismissAction = whileAlive(this, [this] {
        tutorCreatePopup->setLoading(false);
        hideTutorCreatePopup();
    });
    tutorCreatePopup->createAction = whileAlive(this, [this, createTutor] {
        tutorIdeaText = tutorCreatePopup->inputTextField->text().toStdString();
        if (tutorIdeaText.empty()) return;
        tutorCreatePopup->setLoading(true);
        endEditing(this);
        if (createTutor) createTutor();
    });
}

void BaseViewController::showTutorCreatePopup() {
    if (ui::isOnLeavingScreen(this)) return;
    if (ui::constraints(tutorCreatePopup).empty()) addPopup(tutorCreatePopup);
    showDimming(tutorCreatePopup);
    springIn(tutorCreatePopup->frameView);
}

void BaseViewController::hideTutorCreatePopup() {
    // Let go of the keys first: a hidden field holding them would pass them on as Tab does.
    endEditing(tutorCreatePopup);
    tutorCreatePopup->hide();
    tutorCreatePopup->inputTextField->setText(QString());
    tutorCreatePopup->setLoading(false);
    tutorIdeaText.clear();
}

void BaseViewController::setupUpdateTitleChatPopup() {
    addPopup(updateTitleChatPopup);
    updateTitleChatPopup->dismissAction = whileAlive(this, [this] { hideUpdateTitleChatPopup(); });
}

void BaseViewController::showUpdateTitleChatPopup(const std::string& chatId, const std::string& title) {
    if (ui::isOnLeavingScreen(this)) return;
    if (ui::constraints(updateTitleChatPopup).empty()) addPopup(updateTitleChatPopup);
    updateTitleChatPopup->chatId = chatId;
    showDimming(updateTitleChatPopup);
    updateTitleChatPopup->titleChatTextView->setText(QString::fromStdString(title));
    // Ready to type (the popup takes the focus as it shows), at the end of the title.
    updateTitleChatPopup->titleChatTextView->moveCursor(QTextCursor::End);
    springIn(updateTitleChatPopup->frameView);
}

void BaseViewController::hideUpdateTitleChatPopup() {
    endEditing(updateTitleChatPopup);
    updateTitleChatPopup->hide();
    updateTitleChatPopup->titleChatTextView->setText(QString());
}

void BaseViewController::showReviewRequestPopup() {
    if (ui::isOnLeavingScreen(this)) return;
    if (ui::constraints(reviewRequestPopup).empty()) addPopup(reviewRequestPopup);
    reviewRequestPopup->notNowAction = whileAlive(this, [this] { hideReviewRequestPopup(); });
    reviewRequestPopup->rateAction = whileAlive(this, [this] {
        hideReviewRequestPopup();
        openStoreReviewPage();
    });
    showDimming(reviewRequestPopup);
    springIn(reviewRequestPopup->frameView);
}

void BaseViewController::hideReviewRequestPopup() {
    if (!reviewRequestPopup.isBuilt()) return;
    reviewRequestPopup->hide();
}

void BaseViewController::openStoreReviewPage() {
    ReviewRequester::shared().requestReview(whileAlive(this, [this](bool opened) {
        if (!opened) showOpenFailure(OpenFailurePopup::link(ReviewRequester::shared().reviewURL()));
    }));
}
