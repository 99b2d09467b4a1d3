/*
 * Scales an image down so that its longer side fits a maximum, then encodes it as base64 PNG text.
 * This runs inline or on a background scheduler, with the result posted to the main thread.
 * newSize computes the target pixel size, pngData encodes at the shared zlib level, and
 * resizeToBase64 joins the two and logs the sizes.
 */
#include "ImageService.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdio>

int ImageService::pngCompressionLevel = 1;

namespace {
std::string sizeText(double w, double h) {
    char out[96];
    std::snprintf(out, sizeof out, "(%.1f, %.1f)", w, h);
    return out;
}
}  // namespace

QSize ImageService::newSize(QSize size, double m) {
    const double w = size.width(), h = size.height();
    // An image already within the maximum keeps its size; it is never scaled up.
    if (m >= w && m >= h) return size;
    // The longer side becomes the maximum and the other follows the aspect ratio, never below 1.
    // Example: 4000x3000 with 1024 gives 1024 x lround(768.0) = 768; a 3000x4000 portrait gives
    // 768x1024, and a square takes the second branch.
    if (w > h) return QSize(static_cast<int>(std::lround(m)), std::max(1, static_cast<int>(std::lround(m / (w / h)))));
    return QSize(std::max(1, static_cast<int>(std::lround((w / h) * m))), static_cast<int>(std::lround(m)));
}

QByteArray ImageService::pngData(const QImage& image, int compressionLevel) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's PNG writer takes the zlib level through its quality setting: level = (100 - q) * 9 / 91.
    if (compressionLevel >= 0) writer.setQuality(100 - (std::min(compressionLevel, 9) * 91 + 8) / 9);
    if (!writer.write(image)) return {};
    return bytes;
}

std::optional<std::string> ImageService::resizeToBase64(const QImage& image, double maximumSide) const {
    if (image.isNull()) return std::nullopt;
    // The negated test also catches NaN, which fails every comparison.
    if (!(maximumSide > 0)) {
        oxulog::warning("===> image maximum side " + std::to_string(maximumSide) + " is not usable; using " +
                        std::to_string(static_cast<int>(defaultMaximumSide)));
        maximumSide = defaultMaximumSide;
    }
    QImage out = image;
    const QSize target = newSize(image.size(), maximumSide);
    if (target != image.size()) {
        const double w = image.width(), h = image.height();
        // These unrounded sizes feed only the log line; the scaling uses target.
        const double nw = w > h ? maximumSide : (w / h) * maximumSide;
        const double nh = w > h ? maximumSide / (w / h) : maximumSide;
        oxulog::line("===> image new size: " + sizeText(w, h) + " - " + sizeText(nw, nh));
        // Drawn into a transparent bitmap at scale 1: the pixel size is the new size.
        out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                  .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (out.isNull()) return std::nullopt;
    }
    const QByteArray png = pngData(out);
    if (png.isEmpty()) return std::nullopt;
    return png.toBase64().toStdString();
}

void ImageService::resizeToBase64Async(const QImage& image, double maximumSide, QObject* context,
                                       std::function<void(std::optional<std::string>)> done) const {
    // The service is copied into the task, so the background work never refers to this object;
    // done is wrapped to be skipped once context is gone.
    ImageService service = *this;
    Schedulers::background()->schedule([service, image, maximumSide, done = whileAlive(context, std::move(done))] {
        auto text = service.resizeToBase64(image, maximumSide);
        dispatchMain([done, text = std::move(text)] { done(text); });
    });
}
