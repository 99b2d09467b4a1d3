#pragma once

#include "Foundation/Result.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

// Receives the chosen photo, or none after a cancel or an unusable file.
class ImagePickerDelegate {
public:
    virtual ~ImagePickerDelegate() = default;
    virtual void didSelect(std::optional<QImage> image) = 0;
};

// The photo-library picker (a file dialog for images) and the camera (Qt Multimedia, when a
// camera exists). The chosen file is decoded only within a size limit.
class ImagePicker {
public:
    enum class SourceType { camera, photoLibrary };

    static constexpr qint64 maximumFileBytes = 50 * 1024 * 1024;
    static constexpr int maximumPixels = 100'000'000;
    static constexpr const char* noCameraMessage = "No camera available";
    static constexpr const char* tooLargeMessage = "This picture is too large to open.";

    ImagePicker(QWidget* presentationController, ImagePickerDelegate* delegate);

    void present(SourceType sourceType);
    // The photo dialog's filters: first every image type the app reads (what the image readers
    // installed now report), in lower and upper case, then "All files (*)".
    static QStringList photoNameFilters();
    // The same for the given readable formats (QImageReader's names).
    static QStringList photoNameFilters(const QList<QByteArray>& readableFormats);
    // Decodes a chosen file: an error for unreadable files and absurdly large pictures.
    static Result<QImage> loadImageFile(const QString& path);

    // The message shown last (tests; the screen shows it as an alert).
    QString lastMessage;

private:
    void finish(std::optional<QImage> image);
    void showMessage(const QString& text);
    void presentCamera();

    QPointer<QWidget> presentationController;
    ImagePickerDelegate* delegate;
};
