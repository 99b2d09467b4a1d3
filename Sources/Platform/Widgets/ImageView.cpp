/*
 * Shows one picture taken from one of several sources, with a placeholder asset drawn whenever
 * there is neither a picture nor a symbol. Every content setter first calls resetContent, which
 * cancels any URL load and empties the picture, the symbol and the asset, so only one source is
 * ever in effect. URL loads go through one loader function shared by every view. Each load records
 * the value of a shared generation counter, and cancelLoad raises it so a late callback from a
 * replaced load is ignored. Symbols are rendered from the registry at paint time, named assets are
 * turned into a bitmap once when set, and paintEvent places the picture by content mode inside the
 * rounded-corner clip.
 */
#include "ImageView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace ui {

namespace {
// A function-local static, so the loader exists before the first setImageLoader call; an empty
// std::function means no loader is installed.
ImageLoader& installedLoader() {
    static ImageLoader loader;
    return loader;
}
}  // namespace

ImageView::ImageView(QWidget* parent) : View(parent) {}

// Disposing the pending load stops its callback; the callback also checks the QPointer and the
// weak generation pointer before touching the view.
ImageView::~ImageView() { load.asDisposable().dispose(); }

void ImageView::setImageLoader(ImageLoader loader) { installedLoader() = std::move(loader); }
bool ImageView::hasImageLoader() { return bool(installedLoader()); }

// The placeholder, tint, content mode and symbol size are left alone, so they carry over to the
// next content.
void ImageView::resetContent() {
    cancelLoad();
    picture = QImage();
    symbolName.clear();
    assetName.clear();
}

void ImageView::setImage(const QImage& image) {
    resetContent();
    picture = image;
    updateGeometry();
    update();
}

void ImageView::setSymbol(const QString& name, double pointSize, SymbolWeight weight) {
    resetContent();
    symbolName = name;
    symbolPoints = pointSize;
    symbolWeight = weight;
    updateGeometry();
    update();
}

void ImageView::setPlaceholderImageNamed(const QString& name) {
    placeholderName = name;
    update();
}

void ImageView::setImageNamed(const QString& name, bool templateRendering) {
    resetContent();
    assetName = name;
    assetTemplated = templateRendering;
    // An unknown name gives an empty size, so picture stays null and the placeholder can show.
    const QSizeF natural = IconRegistry::shared().imageSize(name);
    if (!natural.isEmpty()) {
        // Render the drawing once at a generous size; painting scales it like a bitmap.
        QSizeF big = natural;
        // Fits the drawing inside 1024×1024 keeping its aspect ratio: 24×48 becomes 512×1024.
        big.scale(QSizeF(1024, 1024), Qt::KeepAspectRatio);
        // A drawing larger than the box is kept at its own size rather than shrunk: 2048×1024
        // would scale to 1024×512, so it stays 2048×1024.
        if (natural.width() > big.width()) big = natural;
        // The tint is baked in only for templated assets, which is why setTintColor has to render
        // them again.
        const QPixmap pixmap = IconRegistry::shared().image(name, big, templateRendering ? tint : QColor(), 1.0);
        picture = pixmap.toImage();
    }
    updateGeometry();
    update();
}

bool ImageView::setBase64(const QString& base64) {
    QImage decoded;
    const QByteArray bytes = QByteArray::fromBase64(base64.trimmed().toLatin1());
    // Empty or undecodable input leaves decoded null, and setImage still clears the current
    // content, so the call returns false on an empty view.
    if (!bytes.isEmpty()) decoded.loadFromData(bytes);
    setImage(decoded);
    return !decoded.isNull();
}

void ImageView::cancelLoad() {
    // Every callback that captured an older generation now returns early; replacing the handle
    // with an empty one disposes the previous load.
    ++*loadGeneration;
    loadRunning = false;
    load.set(rx::Disposable::empty());
}

bool ImageView::isLoading() const { return loadRunning; }

void ImageView::setImageURL(const QUrl& url, ImageLoadCompletion completion) {
    resetContent();
    update();
    if (!installedLoader() || !url.isValid()) {
        // Reported at once with code 1; the content was already reset, so the placeholder shows.
        if (completion) completion(Error{"ImageView", 1, "No image loader for this address"});
        return;
    }
    // resetContent has already raised the counter, so this value belongs to this load alone; the
    // weak_ptr keeps the callback from holding the counter alive after the view is destroyed.
    const int generation = *loadGeneration;
    std::weak_ptr<int> current = loadGeneration;
    QPointer<ImageView> self(this);
    loadRunning = true;
    load.set(installedLoader()(url, [self, current, generation, completion](const Result<QImage>& result) {
        auto alive = current.lock();
        if (!self || !alive || *alive != generation) return;  // replaced or cancelled meanwhile
        self->loadRunning = false;
        // On failure picture stays null, so the placeholder stays visible; completion still
        // receives the error.
        if (result.ok()) {
            self->picture = result.value();
            self->updateGeometry();
            self->update();
        }
        if (completion) completion(result);
    }));
}

void ImageView::clear() {
    resetContent();
    update();
}

void ImageView::setContentMode(ContentMode value) {
    mode = value;
    update();
}

void ImageView::setTintColor(const QColor& color) {
    tint = color;
    // Symbols are tinted at paint time, so only templated assets need rendering again.
    if (!assetName.isEmpty() && assetTemplated) setImageNamed(assetName, true);
    update();
}

void ImageView::setSymbolSize(QSizeF size) {
    // Affects only sizeHint; painting still uses the point size.
    symbolBox = size;
    updateGeometry();
}

QSize ImageView::sizeHint() const {
    if (!symbolName.isEmpty()) {
        if (!symbolBox.isEmpty()) return symbolBox.toSize();
        // A 17 pt symbol reports 17×17.
        return QSizeF(symbolPoints, symbolPoints).toSize();
    }
    // In logical pixels: a 200×100 image at ratio 2 reports 100×50.
    if (!picture.isNull()) return (QSizeF(picture.size()) / picture.devicePixelRatio()).toSize();
    return QSize(0, 0);
}

void ImageView::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    // The clip applies to symbol, placeholder and picture alike.
    if (cornerRadius() > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, cornerRadius(), cornerRadius());
        p.setClipPath(clip);
    }
    if (!symbolName.isEmpty()) {
        // Symbols keep their point size and sit centred, shrinking only to fit a smaller view.
        const double points = std::min({symbolPoints, bounds.width(), bounds.height()});
        const QPixmap glyph = IconRegistry::shared().symbol(symbolName, points, tint, symbolWeight, devicePixelRatioF());
        p.drawPixmap(QPointF((bounds.width() - points) / 2, (bounds.height() - points) / 2), glyph);
        return;
    }
    if (picture.isNull()) {
        if (showsPlaceholder() && !bounds.isEmpty()) {
            QSizeF size = IconRegistry::shared().imageSize(placeholderName);
            if (!size.isEmpty()) {
                // Expanding covers the view: a 100×50 placeholder in 80×80 becomes 160×80 at x =
                // −40, and the excess is clipped.
                size.scale(bounds.size(), Qt::KeepAspectRatioByExpanding);
                const QRectF target(QPointF((bounds.width() - size.width()) / 2, (bounds.height() - size.height()) / 2), size);
                const QPixmap drawn = IconRegistry::shared().image(placeholderName, size, QColor(), devicePixelRatioF());
                p.drawPixmap(target, drawn, QRectF(drawn.rect()));
            }
        }
        return;
    }
    const QSizeF natural = QSizeF(picture.size()) / picture.devicePixelRatio();
    QRectF target = bounds;
    switch (mode) {
        // Stretches the picture over the whole view, ignoring its aspect ratio.
        case ContentMode::scaleToFill: break;
        case ContentMode::aspectFit:
        case ContentMode::aspectFill: {
            QSizeF size = natural;
            size.scale(bounds.size(), mode == ContentMode::aspectFit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
            // A 200×100 picture in 100×100: aspectFit gives 100×50 at y = 25; aspectFill gives
            // 200×100 at x = −50.
            target = QRectF(QPointF((bounds.width() - size.width()) / 2, (bounds.height() - size.height()) / 2), size);
            break;
        }
        case ContentMode::center:
            // Uses the natural size as is, so a large picture overflows the view and is cut at its
            // edges.
            target = QRectF(QPointF((bounds.width() - natural.width()) / 2, (bounds.height() - natural.height()) / 2), natural);
            break;
    }
    p.drawImage(target, picture);
}

}  // namespace ui
