#include "ImageTapViewController.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/Base64Image.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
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
    ui::addSubview(this, closeButton);
    ui::addSubview(this, tapImageView);
    ui::addSubview(this, shareButton);
    ui::addSubview(this, saveButton);
    for (auto axis : {Qt::Horizontal, Qt::Vertical}) {
        ui::setContentHuggingPriority(tapImageView, axis, 1);
        ui::setContentCompressionResistancePriority(tapImageView, axis, 1);
    }

    // close: trailing inset 16; 13 below the top; 30 × 30
    ui::layout(closeButton).trailing().equalTo(this).inset(16 * s);
    ui::layout(closeButton).top().equalTo(this).top().offset(13 * s);
    ui::layout(closeButton).size().equalTo(QSizeF(30 * s, 30 * s));
    // picture: full width, 80 below the close button, as high as it is wide
    ui::layout(tapImageView).horizontalEdges().equalTo(this);
    ui::layout(tapImageView).top().equalTo(closeButton).bottom().offset(80 * s);
    ui::layout(tapImageView).height().equalTo(tapImageView).width();
    // share: 80 below the picture; leading inset 16; 50 high; 0.442 of the width
    ui::layout(shareButton).top().equalTo(tapImageView).bottom().offset(80 * s);
    ui::layout(shareButton).leading().equalTo(this).inset(16 * s);
    ui::layout(shareButton).height().equalTo(50 * s);
    ui::layout(shareButton).width().equalTo(this).width().multipliedBy(0.442);
    // save: trailing inset 16; level with share; 50 high; 0.442 of the width
    ui::layout(saveButton).trailing().equalTo(this).inset(16 * s);
    ui::layout(saveButton).centerY().equalTo(shareButton);
    ui::layout(saveButton).height().equalTo(50 * s);
    ui::layout(saveButton).width().equalTo(this).width().multipliedBy(0.442);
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
