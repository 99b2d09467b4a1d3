#pragma once

#include "Foundation/Result.h"
#include "Reactive/Disposable.h"

#include <QCache>
#include <QImage>
#include <QString>

#include <functional>
#include <string>

// Pictures by URL: a memory cache, then a disk cache under <cache dir>/images (file names are
// the SHA-256 of the URL), then the network. Only http and https; a reply over maxBytes is
// refused; bytes are decoded only as an image, with an allocation limit. Callbacks run on the
// main thread; a cancelled load calls nothing.
class ImageCache {
public:
    static constexpr std::size_t defaultMaxBytes = 20 * 1024 * 1024;
    static constexpr int allocationLimitMB = 256;
    static constexpr const char* errorDomain = "ImageCache";

    ImageCache();
    static ImageCache& shared();

    rx::Disposable load(const std::string& url, std::function<void(Result<QImage>)> done);

    // The disk file a URL is kept in.
    static QString diskPath(const std::string& url);
    // Decodes bytes as an image only (no other format handling), within the allocation limit.
    static Result<QImage> decode(const QByteArray& bytes);

    void setMaxBytes(std::size_t bytes) { maxBytes = bytes; }
    void clearMemory() { memory.clear(); }

private:
    QCache<QString, QImage> memory;
    std::size_t maxBytes = defaultMaxBytes;
};

// What a reusable view holds: a new load replaces (cancels) the one before it, so a recycled
// cell never shows the picture of its previous row.
class ImageRequester {
public:
    ImageRequester() = default;
    ImageRequester(const ImageRequester&) = delete;
    ImageRequester& operator=(const ImageRequester&) = delete;
    ~ImageRequester() { cancel(); }

    void load(const std::string& url, std::function<void(Result<QImage>)> done, ImageCache& cache = ImageCache::shared());
    void cancel();

private:
    rx::Disposable current;
};
