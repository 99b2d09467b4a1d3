/*
 * Installs two hooks: image views load URLs through the shared image cache, and the cache query
 * reads a key's file from disk and decodes it.
 */
#include "ImageLoading.h"

#include "Network/ImageCache.h"
#include "Views/Components/ViewHelpers.h"
#include "Widgets/ImageView.h"

#include <QFile>

void ImageLoading::install() {
    ui::ImageView::setImageLoader([](const QUrl& url, ui::ImageLoadCompletion completion) {
        return ImageCache::shared().load(url.toString().toStdString(),
                                         [completion](Result<QImage> image) { completion(image); });
    });
    installImageCacheQuery([](const QString& key, std::function<void(const ImageCacheLookup&)> done) {
        ImageCacheLookup lookup;
        // done runs whether or not the file opens; without a readable, decodable file the lookup
        // carries no image.
        QFile file(ImageCache::diskPath(key.toStdString()));
        if (file.open(QIODevice::ReadOnly)) {
            auto image = ImageCache::decode(file.readAll());
            if (image) lookup.image = image.value();
            // An unreadable file is a miss: the download that follows replaces it.
        }
        done(lookup);
    });
}
