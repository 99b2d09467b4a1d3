#pragma once

#include "IconRegistry.h"
#include "Reactive/Rx.h"
#include "Foundation/Result.h"
#include "View.h"

#include <QImage>
#include <QUrl>

#include <functional>

namespace ui {

enum class ContentMode { scaleToFill, aspectFit, aspectFill, center };

// Loads the image at a URL and calls back on the main thread; disposing the returned handle
// cancels the load (the callback then never runs). The image cache plugs itself in at start-up.
using ImageLoadCompletion = std::function<void(const Result<QImage>&)>;
using ImageLoader = std::function<rx::Disposable(const QUrl& url, ImageLoadCompletion completion)>;

// Shows an image: from the registry, from base64 text, from a URL through the installed
// loader, or set directly. Drawn inside the view's rounded corners.
class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    static void setImageLoader(ImageLoader loader);
    static bool hasImageLoader();

    void setImage(const QImage& image);
    QImage image() const { return picture; }
    bool hasImage() const { return !picture.isNull() || !symbolName.isEmpty(); }
    // A template symbol at a point size, tinted with tintColor.
    void setSymbol(const QString& name, double pointSize, SymbolWeight weight = SymbolWeight::medium);
    QString symbol() const { return symbolName; }
    // A named image asset in its own colours (templated: tinted).
    void setImageNamed(const QString& name, bool templateRendering = false);
    QString imageName() const { return assetName; }
    // Base64 image bytes (PNG or JPEG); false when they decode to no image.
    bool setBase64(const QString& base64);
    // Cancels any running load, then loads the URL through the loader. completion (optional)
    // gets the outcome; a load replaced or cancelled never calls it.
    void setImageURL(const QUrl& url, ImageLoadCompletion completion = {});
    void cancelLoad();
    bool isLoading() const;
    void clear();
    // A named image drawn (filling the view) whenever it shows no picture: while nothing was set,
    // while a load runs, and after a load failed.
    void setPlaceholderImageNamed(const QString& name);
    QString placeholderImageName() const { return placeholderName; }
    bool showsPlaceholder() const { return !placeholderName.isEmpty() && picture.isNull() && symbolName.isEmpty(); }

    void setContentMode(ContentMode mode);
    ContentMode contentMode() const { return mode; }
    void setTintColor(const QColor& color);
    QColor tintColor() const { return tint; }
    // The intrinsic size of a symbol (its point size); otherwise the image's own size.
    void setSymbolSize(QSizeF size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resetContent();

    QImage picture;
    QString placeholderName;
    QString symbolName;
    double symbolPoints = 0;
    SymbolWeight symbolWeight = SymbolWeight::medium;
    QString assetName;
    bool assetTemplated = false;
    QSizeF symbolBox;
    ContentMode mode = ContentMode::scaleToFill;
    QColor tint = Qt::black;
    rx::SerialDisposable load;
    std::shared_ptr<int> loadGeneration = std::make_shared<int>(0);
    bool loadRunning = false;
};

}  // namespace ui
