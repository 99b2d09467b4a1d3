/*
 * Shows a small menu for one chat: its title, read once from the model manager's current chat
 * list, then Rename and Delete rows between hairlines. Tapping a row dismisses the menu and calls
 * the matching delegate method. The delegate is stored as a QObject guard plus the interface
 * pointer, so a delegate whose object has been destroyed is not called.
 */
#include "ActionChatPopup.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

// Forwards to the second constructor with the process-wide model manager.
ActionChatPopup::ActionChatPopup(std::string chatID, QWidget* parent)
    : ActionChatPopup(std::move(chatID), ModelManagerImpl::shared(), parent) {}

ActionChatPopup::ActionChatPopup(std::string chatID, ModelManagerImpl& modelManager, QWidget* parent)
    : ui::ViewController(parent), chatID(std::move(chatID)), modelManager(modelManager) {
    setupViews();
    setupLayout();
    setupRx();
}

void ActionChatPopup::setDelegate(ActionChatPopupDelegate* delegate) {
    // dynamic_cast gives null when the delegate is not also a QObject; then no delegate is stored
    // and taps reach no one.
    delegateObject = dynamic_cast<QObject*>(delegate);
    delegateInterface = delegateObject ? delegate : nullptr;
}

// The QPointer turns null when the delegate's object is destroyed, so a dangling interface pointer
// is never handed out.
ActionChatPopupDelegate* ActionChatPopup::delegate() const { return delegateObject ? delegateInterface : nullptr; }

void ActionChatPopup::setupViews() {
    setBackgroundColor(AppColor::popupBackground);
    setCornerRadius(12 * designScale());
    setClipsToBounds(true);

    titleLabel->setTextColor(AppColor::secondaryText);
    titleLabel->setFont(appFont(14, FontWeight::regular));
    titleLabel->setNumberOfLines(3);
    firstLineView->setBackgroundColor(AppColor::separator);
    secondLineView->setBackgroundColor(AppColor::separator);
    renameButton->configure(QStringLiteral("Rename"), QStringLiteral("square.and.pencil"));
    deleteButton->configure(QStringLiteral("Delete"), QStringLiteral("trash"));

    ui::addSubview(this, titleLabel);
    ui::addSubview(this, firstLineView);
    ui::addSubview(this, renameButton);
    ui::addSubview(this, secondLineView);
    ui::addSubview(this, deleteButton);

    // This is a snapshot taken once at setup, so later renames do not update the title; a chat
    // missing from the list leaves the title unset.
    const ChatListSnapshot list = modelManager.chatListPublisher.value();
    for (const auto& chat : list->chatList) {
        if (chat->id == chatID) {
            titleLabel->setText(QString::fromStdString(chat->title));
            break;
        }
    }
}

void ActionChatPopup::setupLayout() {
    const double s = designScale();
    // title: 12 in from the top and sides, 51 high. The rows below add up to 177 of the 187
    // the presenter asks for; the title's height gives way and takes the rest.
    ui::layout(titleLabel).horizontalEdges().equalTo(this).inset(12 * s);
    ui::layout(titleLabel).top().equalTo(this).top().offset(12 * s);
    // defaultHigh lets this 51 yield to the required rows: at 187 high the title gets 187 − 12 −
    // 12 − 1 − 50 − 1 − 50 = 61.
    ui::layout(titleLabel).height().equalTo(51 * s).priority(ui::LayoutPriority::defaultHigh);
    // hairline 12 below the title, then Rename, a hairline and Delete down to the bottom
    ui::layout(firstLineView).horizontalEdges().equalTo(this);
    ui::layout(firstLineView).top().equalTo(titleLabel).bottom().offset(12 * s);
    ui::layout(firstLineView).height().equalTo(1 * s);
    ui::layout(renameButton).horizontalEdges().equalTo(this);
    ui::layout(renameButton).top().equalTo(firstLineView).bottom();
    ui::layout(renameButton).height().equalTo(50 * s);
    ui::layout(secondLineView).horizontalEdges().equalTo(this);
    ui::layout(secondLineView).top().equalTo(renameButton).bottom();
    ui::layout(secondLineView).height().equalTo(1 * s);
    ui::layout(deleteButton).horizontalEdges().equalTo(this);
    // The row is pinned to the bottom as well as chained from the top, which forces the column of
    // rows to fill the popup's height.
    ui::layout(deleteButton).bottom().equalTo(this);
    ui::layout(deleteButton).top().equalTo(secondLineView).bottom();
    ui::layout(deleteButton).height().equalTo(50 * s);
}

void ActionChatPopup::setupRx() {
    renameButton->tap().observeOn(Schedulers::main()).subscribe(whileAlive(this, [this](const Unit&) {
        rowTapped(&ActionChatPopupDelegate::didTapRename);
    })).disposedBy(disposeBag);
    deleteButton->tap().observeOn(Schedulers::main()).subscribe(whileAlive(this, [this](const Unit&) {
        rowTapped(&ActionChatPopupDelegate::didTapDelete);
    })).disposedBy(disposeBag);
}

void ActionChatPopup::rowTapped(void (ActionChatPopupDelegate::*requirement)()) {
    // The delegate is told at once, not when the dismissal has finished; dismissing deletes
    // the menu later, so read the delegate first.
    ActionChatPopupDelegate* target = delegate();
    QPointer<QObject> targetObject = delegateObject;
    dismiss(true);
    // The guard is checked again after dismiss, so the call is skipped if the delegate's object
    // was destroyed meanwhile. requirement is a pointer to a delegate member, which lets one
    // helper serve both rows.
    if (target && targetObject) (target->*requirement)();
}
