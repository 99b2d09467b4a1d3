/*
 * Writes whole files through QSaveFile, which writes into a temporary file and renames it over the
 * target on commit. write() checks the byte count of its single unbuffered write; writePng encodes
 * into memory first, so a failed encoding touches no file.
 */
#include "WholeFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace wholefile {

namespace {

Error failure(const QString& path, const QString& why) {
    return Error{"WholeFile", 1, "Could not write " + path.toStdString() + ": " + why.toStdString()};
}

}  // namespace

VoidResult write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered: each write reaches the file system here, where a short count shows a full disk.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failure(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // A short count with no error set is reported as a full disk.
        const QString why = file.error() == QFileDevice::NoError ? QStringLiteral("the disk is full")
                                                                 : file.errorString();
        // cancelWriting marks the save as failed, so the commit after it discards the temporary
        // file and leaves the target as it was.
        file.cancelWriting();
        file.commit();  // removes the temporary file
        return failure(path, why);
    }
    if (!file.commit()) return failure(path, file.errorString());
    return Unit{};
}

VoidResult writePng(const QString& path, const QImage& image) {
    if (image.isNull()) return failure(path, QStringLiteral("there is no picture"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The encoder's own error text is returned before any file is opened.
    if (!writer.write(image)) return failure(path, writer.errorString());
    return write(path, bytes);
}

}  // namespace wholefile
