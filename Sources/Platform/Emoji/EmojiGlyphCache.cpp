/*
 * Draws emoji glyphs into images and keeps them in a QCache whose cost is counted in bytes, with
 * one worker thread doing the drawing. glyph() looks in the cache on the main thread. On a miss it
 * queues one request per key, with the requested set keeping repeats out, and returns a null
 * image. The worker pops requests from the front under the mutex, draws outside it, and posts each
 * image back to the main thread, where store() caches it and glyphReady is emitted. glyphNow()
 * draws on the caller's thread instead.
 */
#include "EmojiGlyphCache.h"

#include "Dispatch/MainThread.h"
#include "Foundation/Log.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPointer>

namespace {

const QString emojiFamily = QStringLiteral("Noto Color Emoji");
// About 36 MB of glyphs: a few thousand at picker sizes.
constexpr int cacheBytes = 36 * 1024 * 1024;

}  // namespace

EmojiGlyphCache::EmojiGlyphCache(QObject* parent) : QObject(parent), cache(cacheBytes) {
    // Started last in the constructor and stopped only by the destructor, which sets stopping and
    // joins it.
    worker = std::thread([this] { work(); });
}

EmojiGlyphCache::~EmojiGlyphCache() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        // Clearing under the lock means the worker draws nothing more; a draw already under way
        // finishes before join returns.
        queue.clear();
    }
    wake.notify_all();
    worker.join();
}

EmojiGlyphCache& EmojiGlyphCache::shared() {
    assertMainThread();
    static QPointer<EmojiGlyphCache> instance;
    // The application object owns the instance and deletes it with itself; the QPointer then reads
    // null.
    if (!instance) instance = new EmojiGlyphCache(QCoreApplication::instance());
    return *instance;
}

QString EmojiGlyphCache::keyOf(const QString& text, int side, qreal ratio) {
    // Side and ratio are part of the key because they change the pixel size: side 32 at ratio 2 is
    // a 64-pixel image, at ratio 1 a 32-pixel one.
    return QStringLiteral("%1|%2|%3").arg(text).arg(side).arg(ratio);
}

QImage EmojiGlyphCache::glyph(const QString& text, int side, qreal devicePixelRatio, const void* requester) {
    assertMainThread();
    const QString key = keyOf(text, side, devicePixelRatio);
    if (const QImage* image = cache.object(key)) return *image;
    // insert().second is false while the key is queued or being drawn, so a view repainting every
    // frame queues each glyph once.
    if (requested.insert(key).second) {
        {
            std::lock_guard lock(mutex);
            queue.push_back({key, text, side, devicePixelRatio, requester});
        }
        wake.notify_one();
    }
    return {};
}

QImage EmojiGlyphCache::glyphNow(const QString& text, int side, qreal devicePixelRatio) {
    assertMainThread();
    const QString key = keyOf(text, side, devicePixelRatio);
    if (const QImage* image = cache.object(key)) return *image;
    const QImage image = draw(text, side, devicePixelRatio);
    store(key, image);
    return image;
}

void EmojiGlyphCache::dropQueued(const void* requester) {
    assertMainThread();
    std::lock_guard lock(mutex);
    // Only requests still waiting are dropped; one the worker has popped still arrives through
    // store. Erasing the key from requested lets a later glyph() queue it again.
    std::erase_if(queue, [&](const Request& request) {
        if (request.requester != requester) return false;
        requested.erase(request.key);
        return true;
    });
}

bool EmojiGlyphCache::isIdle() const {
    std::lock_guard lock(mutex);
    // busy covers the request being drawn, and requested also covers images posted but not yet
    // stored, so idle means no result is still on its way.
    return queue.empty() && !busy && requested.empty();
}

void EmojiGlyphCache::clear() {
    assertMainThread();
    {
        std::lock_guard lock(mutex);
        // The keys of queued requests are forgotten so they can be asked again. A request being
        // drawn keeps its key until its image is stored.
        for (const Request& request : queue) requested.erase(request.key);
        queue.clear();
    }
    cache.clear();
}

void EmojiGlyphCache::store(const QString& key, const QImage& image) {
    requested.erase(key);
    ++drawn;
    // The cost is at least 1 so that a null image still counts as an entry.
    cache.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

void EmojiGlyphCache::work() {
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex);
            busy = false;
            // The predicate guards against spurious wakeups; stopping wins over a non-empty queue.
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) return;
            // Views drop what they queued for an earlier frame, so the queue holds what is in view,
            // in reading order.
            request = std::move(queue.front());
            queue.pop_front();
            busy = true;
        }
        QImage image = draw(request.text, request.side, request.ratio);
        // The image goes back to the main thread by a queued call, because cache and requested are
        // touched only there.
        QMetaObject::invokeMethod(this, [this, key = request.key, image = std::move(image)] {
            store(key, image);
            Q_EMIT glyphReady();
        }, Qt::QueuedConnection);
    }
}

bool EmojiGlyphCache::hasEmojiFont() {
    // A function-local static is initialised once, so the font lookup and its warning happen at
    // most once.
    static const bool installed = [] {
        const bool found = QFontDatabase::families().contains(emojiFamily);
        if (!found)
            oxulog::warning("Emoji glyphs: the font \"Noto Color Emoji\" is not installed; emoji are drawn with the system fonts");
        return found;
    }();
    return installed;
}

QImage EmojiGlyphCache::draw(const QString& text, int side, qreal devicePixelRatio) {
    // A ratio of zero or less is taken as 1. With side 32 and ratio 1.5, the image is 48 pixels
    // square.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int pixels = qMax(1, qRound(side * ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // The image reports side points as its size, so the painter works in points and draws a
    // side-by-side box scaled by the ratio.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QFont font(emojiFamily);
    // The emoji font alone, so that a sequence is shaped as one glyph (keycaps, gendered ZWJ
    // sequences) instead of being split between fonts.
    if (hasEmojiFont()) font.setStyleStrategy(QFont::NoFontMerging);
    // The glyph takes 80% of the box: side 32 gives a 26-pixel font (25.6 rounded), leaving a
    // margin around it.
    font.setPixelSize(qMax(1, qRound(side * 0.8)));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, text);
    return image;
}
