#pragma once

#include "Reactive/Rx.h"
#include "Views/Components/IconTitleButton.h"
#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/View.h"
#include "Widgets/ViewController.h"

#include <QString>

// The full-screen picture viewer opened from a message: the picture (base64 image text or a
// web address), a close button, Share and Save.
class ImageTapViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit ImageTapViewController(QWidget* parent = nullptr);

    ui::Lazy<ui::Button> closeButton{this};
    ui::Lazy<ui::ImageView> tapImageView{this};
    ui::Lazy<IconTitleButton> shareButton{this};
    ui::Lazy<IconTitleButton> saveButton{this};

    // Set by the opener before presenting; read each time the viewer is about to appear.
    QString imageData;

    void viewWillAppear(bool animated) override;

    // Writes the shown picture to the Pictures folder and shows the outcome as a toast.
    void savePicture();
    // Opens the share sheet with the shown picture (none when nothing is shown).
    void sharePicture();

private:
    // The centred column the four parts keep to in a wide window (the whole width in a narrow one).
    ui::Lazy<ui::View> columnView{this};

    void setupViews();
    void setupLayout();
    void setupRx();
    void showPicture();

    rx::DisposeBag disposeBag;
};
