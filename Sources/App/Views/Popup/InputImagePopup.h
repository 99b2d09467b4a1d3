#pragma once

#include "InputImagePopupDelegate.h"
#include "Reactive/Rx.h"
#include "Views/Components/PopupButton.h"
#include "Widgets/View.h"
#include "Widgets/ViewController.h"

#include <QPointer>

// The popover of the input bar's plus button: "Camera" and "Photo Library". A tap closes the
// popover and, at once, tells the delegate which source was chosen.
class InputImagePopup : public ui::ViewController {
    Q_OBJECT
public:
    explicit InputImagePopup(QWidget* parent = nullptr);

    ui::Lazy<PopupButton> cameraButton{this};
    ui::Lazy<PopupButton> photoLibraryButton{this};
    ui::Lazy<ui::View> middleLine{this};

    // The opener: an object that implements InputImagePopupDelegate. Held weakly: a closed
    // opener is simply not called.
    QPointer<QObject> delegate;

    // Presents a new popover from a screen, pointing down at anchor (the bar's plus button):
    // 270 × 101 points, on the surface colour, with the screen as its delegate.
    static InputImagePopup* presentFrom(ui::ViewController* screen, QWidget* anchor, QObject* delegate);

private:
    void setupViews();
    void setupRx();
    void choose(bool camera);

    rx::DisposeBag disposeBag;
};
