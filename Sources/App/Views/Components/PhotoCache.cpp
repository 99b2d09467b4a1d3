#include "PhotoCache.h"

#include "Dispatch/MainThread.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace {

// Strict base64 (a photo stored by the app never holds a line break or other characters),
// decoded straight to the drawn size: a large photo is never held at full size.
std::optional<QImage> decodeAtWidth(const std::string& base64, int maxWidth) {
    if (base64.empty()) return std::nullopt;
    for (const char c : base64) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                             c == '/' || c == '=';
        if (!allowed) return std::nullopt;
    }
    const auto bytes = QByteArray::fromBase64Encoding(QByteArray::fromRawData(base64.data(), qsizetype(base64.size())),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes || bytes.decoded.isEmpty()) return std::nullopt;
    QByteArray data = bytes.decoded;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize natural = reader.size();
    if (maxWidth > 0 && natural.isValid() && natural.width() > maxWidth) {
        const int height = std::max(1, int(std::lround(double(natural.height()) * maxWidth / natural.width())));
        reader.setScaledSize(QSize(maxWidth, height));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace

PhotoCache& PhotoCache::shared() {
    assertMainThread();
    static PhotoCache cache;
    return cache;
}

std::optional<QImage> PhotoCache::picture(const MessageImage& image, int maxWidth) {
    assertMainThread();
    if (!image.hasText()) return std::nullopt;
    const std::string key = image.key() + "@" + std::to_string(std::max(0, maxWidth));
    if (auto found = index.find(key); found != index.end()) {
        entries.splice(entries.begin(), entries, found->second);
        return found->second->picture;
    }
    std::optional<QImage> picture;
    if (const std::optional<std::string> text = image.text()) picture = decodeAtWidth(*text, maxWidth);
    ++decoded;
    const std::size_t size = picture ? std::size_t(picture->sizeInBytes()) : 0;
    entries.push_front(Entry{key, picture, size});
    index.emplace(key, entries.begin());
    used += size;
    trim();
    return picture;
}

void PhotoCache::trim() {
    // The newest entry stays even when it alone is over the limit: it is on screen.
    constexpr std::size_t maxEntries = 1024;  // pictures that failed to decode weigh nothing
    while ((used > byteLimit || entries.size() > maxEntries) && entries.size() > 1) {
        used -= entries.back().bytes;
        index.erase(entries.back().key);
        entries.pop_back();
    }
}

void PhotoCache::clear() {
    assertMainThread();
    entries.clear();
    index.clear();
    used = 0;
}
