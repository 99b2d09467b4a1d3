#include "NewConversationPopup.h"

#include "Dispatch/Schedulers.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QPointer>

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
    QPointer<NewConversationPopup> self(this);
    newButton->tap()
        .observeOn(Schedulers::main())
        .subscribe([self](const Unit&) {
            if (self) self->dismiss(true);
        })
        .disposedBy(disposeBag);
}
