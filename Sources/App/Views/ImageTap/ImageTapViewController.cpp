#include "ImageTapViewController.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/Base64Image.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/Components/WideWindow.h"
#include "Widgets/EscapeKey.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/ShareSheet.h"
#include "Widgets/Toast.h"

ImageTapViewController::ImageTapViewController(QWidget* parent) : ui::ViewController(parent) {
    modalPresentationStyle = ui::PresentationStyle::overFullScreen;
    setupViews();
    setupLayout();
    setupRx();
}

void ImageTapViewController::setupViews() {
    setBackgroundColor(AppColor::screenBackground);
    // Only a frame for the others to keep to: clicks pass through it to the screen.
    columnView->setAttribute(Qt::WA_TransparentForMouseEvents);
    closeButton->setSymbol(QStringLiteral("xmark.circle.fill"), 28, ui::SymbolWeight::medium);
    closeButton->setTintColor(AppColor::placeholder);
    closeButton->setCornerRadius(0);
    closeButton->setClipsToBounds(true);
    closeButton->setBackgroundColor(Qt::transparent);
    tapImageView->setClipsToBounds(true);
    // The picture morphs from the tapped message when the shared-element transition runs.
    ui::setHeroId(tapImageView, QStringLiteral("imageMess"));
    shareButton->configure(QStringLiteral("square.and.arrow.up.fill"), QStringLiteral("Share"));
    saveButton->configure(QStringLiteral("photo.badge.arrow.down.fill"), QStringLiteral("Save"));
}

void ImageTapViewController::setupLayout() {
    const double s = designScale();
    ui::addSubview(this, columnView);
    ui::addSubview(this, closeButton);
    ui::addSubview(this, tapImageView);
    ui::addSubview(this, shareButton);
    ui::addSubview(this, saveButton);
    for (auto axis : {Qt::Horizontal, Qt::Vertical}) {
        ui::setContentHuggingPriority(tapImageView, axis, 1);
        ui::setContentCompressionResistancePriority(tapImageView, axis, 1);
    }

    // column: the view's height; its width, centred, up to the column every screen keeps to
    widewindow::layoutColumn(columnView, this);
    ui::layout(columnView).verticalEdges().equalTo(this);
    // close: trailing inset 16 in the column; 13 below the top; 30 × 30
    ui::layout(closeButton).trailing().equalTo(columnView).inset(16 * s);
    ui::layout(closeButton).top().equalTo(this).top().offset(13 * s);
    ui::layout(closeButton).size().equalTo(QSizeF(30 * s, 30 * s));
    // picture: 80 below the close button, a square as wide as the column, centred in it; in a
    // window too short for that square (any landscape one) it shrinks to the height left above
    // the buttons, so that they stay inside the window
    ui::layout(tapImageView).top().equalTo(closeButton).bottom().offset(80 * s);
    ui::layout(tapImageView).centerX().equalTo(columnView);
    ui::layout(tapImageView).height().equalTo(tapImageView).width();
    ui::layout(tapImageView).width().lessThanOrEqualTo(columnView).width();
    ui::layout(tapImageView).width().equalTo(columnView).width().priority(ui::LayoutPriority::defaultHigh);
    // share: 80 below the picture; leading inset 16 in the column; 50 high; 0.442 of the column's
    // width; 16 or more above the bottom
    ui::layout(shareButton).top().equalTo(tapImageView).bottom().offset(80 * s);
    ui::layout(shareButton).leading().equalTo(columnView).inset(16 * s);
    ui::layout(shareButton).height().equalTo(50 * s);
    ui::layout(shareButton).width().equalTo(columnView).width().multipliedBy(0.442);
    ui::layout(shareButton).bottom().lessThanOrEqualTo(this).bottom().offset(-16 * s);
    // save: trailing inset 16 in the column; level with share; 50 high; 0.442 of the column's width
    ui::layout(saveButton).trailing().equalTo(columnView).inset(16 * s);
    ui::layout(saveButton).centerY().equalTo(shareButton);
    ui::layout(saveButton).height().equalTo(50 * s);
    ui::layout(saveButton).width().equalTo(columnView).width().multipliedBy(0.442);
}

void ImageTapViewController::setupRx() {
    ui::setEscapeAction(this, whileAlive(this, [this] {
        closeButton->click();
    }));
    ui::throttledTap(closeButton)
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](Unit) {
            dismiss(true);
        }))
        .disposedBy(disposeBag);
    ui::throttledTap(shareButton)
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](Unit) {
            sharePicture();
        }))
        .disposedBy(disposeBag);
    ui::throttledTap(saveButton)
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](Unit) {
            savePicture();
        }))
        .disposedBy(disposeBag);
}

void ImageTapViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    showPicture();
}

void ImageTapViewController::showPicture() {
    if (imageData.isEmpty()) return;
    if (canOpenURLString(imageData)) {
        const QUrl url(imageData, QUrl::StrictMode);
        if (url.isValid()) {
            const QString key = imageData;
            lookUpCachedImage(key, this, [this, key, url](const ImageCacheLookup& lookup) {
                showCachedOrDownloadedImage(lookup, tapImageView, key, url);
            });
        }
        tapImageView->setContentMode(ui::ContentMode::aspectFill);
        return;
    }
    if (const auto picture = imageFromBase64(imageData)) {
        tapImageView->setImage(*picture);
        tapImageView->setContentMode(ui::ContentMode::aspectFit);
    }
}

void ImageTapViewController::sharePicture() {
    ui::ShareItem item;
    if (!tapImageView->image().isNull()) item.image = tapImageView->image();
    ui::ShareSheet::share(this, item);
}

void ImageTapViewController::savePicture() {
    const QImage picture = tapImageView->image();
    if (picture.isNull()) return;
    writePictureToPhotos(picture, whileAlive(this, [this](const Result<QString>& result) {
        ui::Toast::show(this, result.ok() ? QStringLiteral("Your image has been saved to your photos.")
                                          : QStringLiteral("Save error"));
    }));
}
