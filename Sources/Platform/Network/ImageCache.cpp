/*
 * Loads pictures by URL, trying the memory cache, then the disk file, then HttpClient. Disk reads
 * and decoding run on the background scheduler, while network requests and every callback run on
 * the main thread. One shared cancelled flag is checked before each hand-off, and a
 * SerialDisposable holds the network request, so the returned handle can stop the load at any
 * stage.
 */
#include "ImageCache.h"

#include "Dispatch/Schedulers.h"
#include "Foundation/AppPaths.h"
#include "Foundation/PrivateFiles.h"
#include "HttpClient.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QUrl>

#include <atomic>

namespace {
Error cacheError(int code, std::string message) { return Error{ImageCache::errorDomain, code, std::move(message)}; }
}  // namespace

// QCache cost is counted in KiB, so the capacity is 65536 KiB.
ImageCache::ImageCache() : memory(64 * 1024) {}  // cost in KiB: 64 MiB of decoded pixels

ImageCache& ImageCache::shared() {
    static ImageCache instance;
    return instance;
}

// The file name is the 64 hex characters of the URL's SHA-256. The images folder is created on
// every call, so the path can always be written.
QString ImageCache::diskPath(const std::string& url) {
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(url), QCryptographicHash::Sha256).toHex();
    const QString dir = QDir(apppaths::cacheDir()).filePath(QStringLiteral("images"));
    privatefiles::makeFolder(dir);
    return QDir(dir).filePath(QString::fromLatin1(hash));
}

// The allocation limit makes QImageReader refuse images whose decoded size would exceed 256 MB. A
// read that reports success but yields a null image also counts as failure.
Result<QImage> ImageCache::decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocationLimitMB);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return cacheError(2, "The picture could not be read: " + reader.errorString().toStdString());
    }
    return image;
}

// deliver posts the result to the main thread and checks cancellation when it runs rather than
// when it is posted, so a dispose between the two suppresses the callback.
rx::Disposable ImageCache::load(const std::string& url, std::function<void(Result<QImage>)> done) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto deliver = [done, cancelled](Result<QImage> r) {
        dispatchMain([done, cancelled, r = std::move(r)] {
            if (!*cancelled) done(r);
        });
    };
    // StrictMode rejects malformed URLs. The scheme is lowercased so that "HTTPS" passes.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        deliver(cacheError(1, "Only http and https pictures are loaded."));
        return rx::Disposable::create([cancelled] { *cancelled = true; });
    }

    const QString key = QString::fromStdString(url);
    // Even a memory hit is delivered asynchronously through dispatchMain, never inside load
    // itself.
    if (QImage* hit = memory.object(key)) {
        deliver(*hit);
        return rx::Disposable::create([cancelled] { *cancelled = true; });
    }

    // Disk read and decoding happen off the main thread; the result comes back to it.
    const QString path = diskPath(url);
    auto remember = [this, key](const QImage& image) {
        // The cost is the decoded size in KiB, with a minimum of 1. For example, a 100×100 ARGB32
        // image is 40000 bytes and costs 39.
        memory.insert(key, new QImage(image), static_cast<int>(std::max<qsizetype>(1, image.sizeInBytes() / 1024)));
    };
    auto network = std::make_shared<rx::SerialDisposable>();
    // The limit is copied now, so a later setMaxBytes does not affect a load already in progress.
    const std::size_t limit = maxBytes;
    Schedulers::background()->schedule([=] {
        if (*cancelled) return;
        QFile file(path);
        // A missing, empty, oversized or unopenable disk file falls through to the network, and so
        // does one that fails to decode.
        if (file.size() > 0 && static_cast<std::size_t>(file.size()) <= limit && file.open(QIODevice::ReadOnly)) {
            auto image = decode(file.readAll());
            if (image.ok()) {
                dispatchMain([=] {
                    if (*cancelled) return;
                    remember(image.value());
                    done(image.value());
                });
                return;
            }
        }
        // The request is started from the main thread, which is also where HttpClient delivers its
        // result.
        dispatchMain([=] {
            if (*cancelled) return;
            HttpRequest request = HttpRequest::get(url);
            request.maxBodyBytes = limit;
            network->set(HttpClient::shared().send(request, [=](Result<HttpResponse> r) {
                if (!r.ok()) {
                    deliver(r.error());
                    return;
                }
                // Only 200 is accepted; other 2xx statuses fail with code 3.
                if (r.value().statusCode != 200) {
                    deliver(cacheError(3, "The picture server answered " + std::to_string(r.value().statusCode) + "."));
                    return;
                }
                const QByteArray bytes = QByteArray::fromStdString(r.value().body);
                // Decoding happens before saving, so bytes that are not a picture are never
                // written to disk. QSaveFile commits by replacing the file as a whole, with
                // owner-only permissions.
                Schedulers::background()->schedule([=] {
                    auto image = decode(bytes);
                    if (image.ok()) {
                        QSaveFile out(path);
                        if (out.open(QIODevice::WriteOnly)) {
                            out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                            out.write(bytes);
                            out.commit();
                        }
                    }
                    dispatchMain([=] {
                        if (*cancelled) return;
                        if (image.ok()) remember(image.value());
                        done(image);
                    });
                });
            }));
        });
    });
    // If this runs before the request exists, network->set later disposes the new request at once
    // because the slot is already disposed.
    return rx::Disposable::create([cancelled, network] {
        *cancelled = true;
        network->asDisposable().dispose();
    });
}

// The previous load is cancelled first, so its callback can never run after the new load starts.
void ImageRequester::load(const std::string& url, std::function<void(Result<QImage>)> done, ImageCache& cache) {
    cancel();
    current = cache.load(url, std::move(done));
}

// Resetting to an empty Disposable drops the reference to the old load's state.
void ImageRequester::cancel() {
    if (!current.isDisposed()) current.dispose();
    current = rx::Disposable();
}
