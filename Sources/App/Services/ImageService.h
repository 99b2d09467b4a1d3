#pragma once

#include "Foundation/Result.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QObject;

// Scales a photo so that its longer side is at most a maximum and gives it as base64 PNG text.
class ImageService {
public:
    static constexpr double defaultMaximumSide = 1024;
    // zlib level for the PNG (the fastest whose output stays within 1.5x of the default's size).
    static int pngCompressionLevel;

    // None when the image cannot be encoded. A maximum of 0 or less uses the default (1024).
    std::optional<std::string> resizeToBase64(const QImage& image, double maximumSide) const;
    // The same off the main thread; done runs on the main thread unless context has gone by then.
    void resizeToBase64Async(const QImage& image, double maximumSide, QObject* context,
                             std::function<void(std::optional<std::string>)> done) const;

    static QSize newSize(QSize size, double maximumSide);
    static QByteArray pngData(const QImage& image, int compressionLevel = pngCompressionLevel);
};
