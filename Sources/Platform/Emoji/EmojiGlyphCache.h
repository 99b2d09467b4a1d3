#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

// Emoji drawn as colour images with Noto Color Emoji, on demand and off the main thread, kept
// in a memory-bounded cache. Drawing one glyph costs a millisecond or more (the font's bitmaps
// are decoded and scaled), so a view asks for the glyphs it shows and paints what is ready;
// glyphReady tells it to paint again. Main thread only, except the worker inside.
class EmojiGlyphCache : public QObject {
    Q_OBJECT
public:
    explicit EmojiGlyphCache(QObject* parent = nullptr);
    ~EmojiGlyphCache() override;

    // One cache for the whole application (deleted with it).
    static EmojiGlyphCache& shared();

    // The glyph in a square of side points at a device pixel ratio, when it is ready; a null
    // image otherwise, and its drawing is queued for the requester.
    QImage glyph(const QString& text, int side, qreal devicePixelRatio, const void* requester = nullptr);
    // The glyph now, drawn on the calling thread when it is not cached yet.
    QImage glyphNow(const QString& text, int side, qreal devicePixelRatio);
    // Forgets the glyphs a requester queued that were not started: a view calls this before
    // asking for the glyphs of a new frame, so scrolling past emoji never draws them.
    void dropQueued(const void* requester);

    bool isIdle() const;
    // How many glyphs were drawn since the cache was made.
    int drawnCount() const { return drawn; }
    void clear();

    // Draws one glyph (any thread).
    static QImage draw(const QString& text, int side, qreal devicePixelRatio);
    // Whether the colour emoji font is installed.
    static bool hasEmojiFont();

Q_SIGNALS:
    void glyphReady();

private:
    struct Request {
        QString key;
        QString text;
        int side;
        qreal ratio;
        const void* requester;
    };
    static QString keyOf(const QString& text, int side, qreal ratio);
    void work();
    void store(const QString& key, const QImage& image);

    QCache<QString, QImage> cache;
    int drawn = 0;
    std::unordered_set<QString> requested;  // queued or being drawn (main thread's view)

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Request> queue;
    bool busy = false;
    bool stopping = false;
    std::thread worker;
};
