/*
 * Shows the tutor menu as one "Edit Tutor" row that fills the card; setupRx sends each tap, on the
 * main thread, to editTapped, which closes the menu and then may emit editTutorTapped.
 */
#include "TutorEditPopup.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/DesignScale.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Widgets/Layout/ConstraintLayout.h"

TutorEditPopup::TutorEditPopup(QWidget* parent) : BaseViewController(parent) {}

void TutorEditPopup::setupViews() {
    BaseViewController::setupViews();
    setBackgroundColor(AppColor::cellBackground);
    setCornerRadius(12 * designScale());
    setClipsToBounds(true);
    editButton->configure(QStringLiteral("Edit Tutor"), QStringLiteral("square.and.pencil"));
    ui::addSubview(this, editButton);
    ui::layout(editButton).edges().equalTo(this);
}

void TutorEditPopup::setupRx() {
    BaseViewController::setupRx();
    editButton->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](Unit) {
            editTapped();
        }))
        .disposedBy(disposeBag);
}

void TutorEditPopup::editTapped() {
    // Checked before dismiss(true) runs; with no presenter left the menu still closes but nothing
    // is emitted.
    const bool presenterAlive = !delegate.isNull();
    dismiss(true);
    if (presenterAlive) Q_EMIT editTutorTapped();
}
