/*
 * Lets the user pick a photo from a file dialog or from the camera, and hands the result to the
 * delegate. Both dialogs are non-modal and delete themselves on close. Their signals call finish,
 * which passes an image or nullopt to the delegate. A file is checked before decoding: first its
 * byte size, then the pixel count from its header, and a reader allocation limit caps decoding
 * memory. Problems appear in a non-blocking message box and are kept in lastMessage.
 */
#include "ImagePicker.h"

#include <QCamera>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QImageReader>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

ImagePicker::ImagePicker(QWidget* presentationController, ImagePickerDelegate* delegate)
    : presentationController(presentationController), delegate(delegate) {}

Result<QImage> ImagePicker::loadImageFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return Error{"ImagePicker", 1, "The picture could not be opened."};
    // The byte size comes from the file info, so a 60 MB file is refused before any of it is read.
    if (info.size() > maximumFileBytes) return Error{"ImagePicker", 2, tooLargeMessage};
    QImageReader reader(path);
    // Qt's allocation limit is in megabytes: a decode that needs more than 512 fails instead of
    // allocating.
    reader.setAllocationLimit(512);
    const QSize size = reader.size();
    // The size is read from the header, and the product is widened to 64 bits. Example: 20000 x
    // 20000 = 400,000,000 is compared without int overflow and refused. If the size is invalid
    // (header unread), this check is skipped.
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > maximumPixels) {
        return Error{"ImagePicker", 2, tooLargeMessage};
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        // A decode that fails with invalid data after a valid header gets the too-large message
        // (code 2); any other failure is reported as unreadable (code 1).
        if (reader.error() == QImageReader::InvalidDataError && size.isValid()) return Error{"ImagePicker", 2, tooLargeMessage};
        return Error{"ImagePicker", 1, "The picture could not be opened."};
    }
    return image;
}

QStringList ImagePicker::photoNameFilters() { return photoNameFilters(QImageReader::supportedImageFormats()); }

QStringList ImagePicker::photoNameFilters(const QList<QByteArray>& readableFormats) {
    QStringList readable;
    // Formats are lowercased and deduplicated, so JPG and jpg give one suffix; empty names are
    // dropped.
    for (const QByteArray& format : readableFormats) {
        const QString suffix = QString::fromLatin1(format).toLower();
        if (!suffix.isEmpty() && !readable.contains(suffix)) readable << suffix;
    }
    // The usual photo types first, then whatever else the installed image readers know; a type no
    // reader knows is never offered.
    QStringList suffixes;
    for (const char* usual : {"png", "jpg", "jpeg", "webp", "gif", "bmp"})
        if (readable.contains(QLatin1String(usual))) suffixes << QString::fromLatin1(usual);
    for (const QString& suffix : readable)
        if (!suffixes.contains(suffix)) suffixes << suffix;
    // Upper-case names too (IMG_0001.JPG), for dialogs that match names case by case.
    QStringList patterns;
    for (const QString& suffix : suffixes) patterns << QStringLiteral("*.") + suffix;
    for (const QString& suffix : suffixes) patterns << QStringLiteral("*.") + suffix.toUpper();
    // Example: readers for png and jpg give "Images (*.png *.jpg *.PNG *.JPG)", followed by "All
    // files (*)".
    return {QStringLiteral("Images (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'), QStringLiteral("All files (*)")};
}

void ImagePicker::finish(std::optional<QImage> image) {
    // Without a delegate, the result is dropped.
    if (delegate) delegate->didSelect(std::move(image));
}

void ImagePicker::showMessage(const QString& text) {
    lastMessage = text;
    // Without a window, or once it is gone, the text is only stored in lastMessage.
    if (!presentationController) return;
    // Shown without blocking: the picker's caller goes on at once.
    auto* box = new QMessageBox(QMessageBox::Information, QString(), text, QMessageBox::Ok, presentationController);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ImagePicker::present(SourceType sourceType) {
    // Without a window, nothing is presented and the delegate is not called.
    if (!presentationController) return;
    if (sourceType == SourceType::camera) {
        presentCamera();
        return;
    }
    auto* dialog = new QFileDialog(presentationController, QObject::tr("Choose a photo"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // One filter for every picture the app reads, so that photos of any type show together.
    dialog->setNameFilters(photoNameFilters());
    // A picked file that fails to load shows its error message and still reports nullopt, so the
    // delegate hears back either way.
    QObject::connect(dialog, &QFileDialog::fileSelected, [this](const QString& path) {
        auto image = loadImageFile(path);
        if (!image.ok()) {
            showMessage(QString::fromStdString(image.error().message));
            finish(std::nullopt);
            return;
        }
        finish(image.value());
    });
    QObject::connect(dialog, &QFileDialog::rejected, [this] { finish(std::nullopt); });
    dialog->open();
}

void ImagePicker::presentCamera() {
    // Without a video input, the message is shown and the delegate gets nullopt at once.
    if (QMediaDevices::videoInputs().isEmpty()) {
        showMessage(QString::fromLatin1(noCameraMessage));
        finish(std::nullopt);
        return;
    }
    auto* dialog = new QDialog(presentationController);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The session, camera and capture are children of the dialog, so they are deleted with it when
    // it closes.
    auto* session = new QMediaCaptureSession(dialog);
    auto* camera = new QCamera(dialog);
    auto* capture = new QImageCapture(dialog);
    session->setCamera(camera);
    session->setImageCapture(capture);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(QObject::tr("The camera is on."), dialog));
    auto* buttons = new QHBoxLayout;
    auto* take = new QPushButton(QObject::tr("Take Photo"), dialog);
    auto* cancel = new QPushButton(QObject::tr("Cancel"), dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(take);
    layout->addLayout(buttons);
    // Shared by both handlers below, which outlive this call. The rejected handler reports nullopt
    // only when no image was captured, so a capture and a later rejection do not both reach the
    // delegate.
    auto picked = std::make_shared<bool>(false);
    QObject::connect(take, &QPushButton::clicked, capture, [capture] { capture->capture(); });
    // accept runs before finish, so the dialog is already closing when the delegate gets the
    // image.
    QObject::connect(capture, &QImageCapture::imageCaptured, dialog, [this, dialog, picked](int, const QImage& image) {
        *picked = true;
        dialog->accept();
        finish(image);
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(dialog, &QDialog::rejected, [this, picked] {
        if (!*picked) finish(std::nullopt);
    });
    // Take Photo asks the capture for a still image, which arrives through imageCaptured.
    camera->start();
    dialog->open();
}
