/*
 * Builds a two-row popover, "Camera" over "Photo Library" with a one-point line between them, and
 * reports the choice to a weakly held delegate. presentFrom creates the popup, sets the delegate
 * and the popover's size, anchor, arrow and colour, then presents it. Each throttled tap,
 * delivered on the main scheduler, calls choose, which dismisses the popover and then calls the
 * matching delegate method if the delegate still exists and implements the interface.
 */
#include "InputImagePopup.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Views/Components/AppColor.h"
#include "Widgets/Layout/ConstraintLayout.h"

InputImagePopup::InputImagePopup(QWidget* parent) : ui::ViewController(parent) {
    setupViews();
    setupRx();
}

void InputImagePopup::setupViews() {
    cameraButton->configure(QStringLiteral("Camera"), QStringLiteral("camera"));
    photoLibraryButton->configure(QStringLiteral("Photo Library"), QStringLiteral("photo"));
    middleLine->setBackgroundColor(AppColor::separator);
    ui::addSubview(this, cameraButton);
    ui::addSubview(this, middleLine);
    ui::addSubview(this, photoLibraryButton);

    // Fixed points, not scaled: 50 + 1 + 50 is the popover's 101-point height.
    ui::layout(cameraButton).leading().top().trailing().equalTo(this);
    ui::layout(cameraButton).height().equalTo(50);
    ui::layout(middleLine).horizontalEdges().equalTo(this);
    ui::layout(middleLine).top().equalTo(cameraButton).bottom();
    ui::layout(middleLine).height().equalTo(1);
    ui::layout(photoLibraryButton).horizontalEdges().equalTo(this);
    ui::layout(photoLibraryButton).top().equalTo(middleLine).bottom();
    ui::layout(photoLibraryButton).height().equalTo(50);
}

void InputImagePopup::setupRx() {
    // Throttled taps, so a quick double tap does not dismiss and report twice; whileAlive drops
    // taps that arrive after the popup is gone.
    ui::throttledTap(cameraButton)
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](Unit) {
            choose(true);
        }))
        .disposedBy(disposeBag);
    ui::throttledTap(photoLibraryButton)
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](Unit) {
            choose(false);
        }))
        .disposedBy(disposeBag);
}

void InputImagePopup::choose(bool camera) {
    // The delegate hears the choice without waiting for the popover to finish closing.
    QPointer<QObject> opener = delegate;
    dismiss(true);
    // A delegate that was destroyed, or that is not an InputImagePopupDelegate, yields null here
    // and the tap only closes the popover.
    auto* target = dynamic_cast<InputImagePopupDelegate*>(opener.data());
    if (!target) return;
    if (camera) target->openCamera();
    else target->openPhotoLibrary();
}

InputImagePopup* InputImagePopup::presentFrom(ui::ViewController* screen, QWidget* anchor, QObject* delegate) {
    auto* popup = new InputImagePopup;
    popup->delegate = delegate;
    popup->modalPresentationStyle = ui::PresentationStyle::popover;
    // The 101-point height matches the three fixed rows laid out in setupViews; changing a row's
    // height means changing this too.
    popup->preferredContentSize = QSizeF(270, 101);
    popup->popover.sourceView = anchor;
    popup->popover.permittedArrowDirections = int(ui::ArrowDirection::down);
    popup->popover.backgroundColor = AppColor::surface;
    screen->present(popup, true);
    return popup;
}
