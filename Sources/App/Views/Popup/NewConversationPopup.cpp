/*
 * Shows a rounded card filled edge to edge by one popup button, and closes the popup when that
 * button is tapped. setupViews styles the card and pins the button, and setupRx turns each tap,
 * delivered on the main scheduler, into an animated dismiss.
 */
#include "NewConversationPopup.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

void NewConversationPopup::setupViews() {
    BaseViewController::setupViews();
    setBackgroundColor(AppColor::cellBackground);
    setCornerRadius(12 * designScale());
    setClipsToBounds(true);
    newButton->configure(QStringLiteral("New Conversation"), QStringLiteral("plus"));
    ui::addSubview(this, newButton);
    ui::layout(newButton).edges().equalTo(this);
}

void NewConversationPopup::setupRx() {
    BaseViewController::setupRx();
    newButton->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) {
            // The tap has no other effect; the whileAlive wrapper ties the handler to this popup.
            dismiss(true);
        }))
        .disposedBy(disposeBag);
}
