/*
 * Indexes the files under the :/Icons and :/Images resources by base name when the shared instance
 * is first made. SVG renderers are built on demand and cached per path and weight, with the symbol
 * stroke width rewritten for the weight. symbol renders a square pixmap at the device ratio and
 * always tints it. image fits a picture, SVG or raster, centred in the requested size and tints
 * only on request. tinted recolours every opaque pixel while keeping its alpha.
 */
#include "IconRegistry.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace ui {

namespace {

// A ratio of 0 or below means the application's, never taken below 1; without an application it is
// 1.
qreal defaultRatio(qreal ratio) {
    if (ratio > 0) return ratio;
    return qApp ? std::max<qreal>(1.0, qApp->devicePixelRatio()) : 1.0;
}

double strokeFor(SymbolWeight weight) {
    switch (weight) {
        case SymbolWeight::regular: return 1.6;
        case SymbolWeight::medium: return 2.0;
        case SymbolWeight::semibold: return 2.3;
        case SymbolWeight::bold: return 2.7;
    }
    // Reached only by a value outside the enumeration.
    return 2.0;
}

QString weightKey(SymbolWeight weight) { return QString::number(int(weight)); }

}  // namespace

IconRegistry& IconRegistry::shared() {
    static IconRegistry registry;
    return registry;
}

IconRegistry::IconRegistry() {
    // The file name without its extension is the name the screens use.
    for (const QFileInfo& info : QDir(QStringLiteral(":/Icons")).entryInfoList(QDir::Files))
        symbols.insert(info.completeBaseName(), info.filePath());
    for (const QFileInfo& info : QDir(QStringLiteral(":/Images")).entryInfoList(QDir::Files))
        images.insert(info.completeBaseName(), info.filePath());
}

bool IconRegistry::hasSymbol(const QString& name) const { return symbols.contains(name); }
bool IconRegistry::hasImage(const QString& name) const { return images.contains(name); }
QStringList IconRegistry::symbolNames() const { return symbols.keys(); }
QStringList IconRegistry::imageNames() const { return images.keys(); }

std::shared_ptr<QSvgRenderer> IconRegistry::renderer(const QString& path, SymbolWeight weight) const {
    // The weight is part of the key because each weight rewrites the SVG text differently.
    const QString key = path + QLatin1Char('#') + weightKey(weight);
    if (auto found = renderers.value(key)) return found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QString svg = QString::fromUtf8(file.readAll());
    // Symbols are drawn with a 2-unit stroke; the weight thickens or thins it.
    static const QRegularExpression stroke(QStringLiteral("stroke-width=\"2\""));
    svg.replace(stroke, QStringLiteral("stroke-width=\"%1\"").arg(strokeFor(weight)));
    auto made = std::make_shared<QSvgRenderer>(svg.toUtf8());
    // An invalid file is not cached, so every later call reads and parses it again.
    if (!made->isValid()) return nullptr;
    renderers.insert(key, made);
    return made;
}

QPixmap IconRegistry::symbol(const QString& name, double pointSize, const QColor& tint, SymbolWeight weight,
                             qreal ratio) const {
    const QString path = symbols.value(name);
    if (path.isEmpty() || pointSize <= 0) return {};
    auto svg = renderer(path, weight);
    if (!svg) return {};
    ratio = defaultRatio(ratio);
    const QSizeF box(pointSize, pointSize);
    // Pixel size is logical size times ratio: 16 points at ratio 2 give 32×32 pixels, drawn in
    // 16-unit coordinates.
    QPixmap out((box * ratio).toSize());
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        svg->render(&p, QRectF(QPointF(0, 0), box));
    }
    // Symbols are always tinted, black when no valid tint is given.
    return tinted(out, tint.isValid() ? tint : QColor(Qt::black));
}

QSizeF IconRegistry::imageSize(const QString& name) const {
    const QString path = images.value(name);
    if (path.isEmpty()) return {};
    // An SVG's natural size is its viewBox; a raster's size comes from QImageReader, and both are
    // empty when the file cannot be read.
    if (path.endsWith(QLatin1String(".svg"))) {
        auto svg = renderer(path, SymbolWeight::medium);
        return svg ? QSizeF(svg->viewBoxF().size()) : QSizeF();
    }
    return QSizeF(QImageReader(path).size());
}

QPixmap IconRegistry::image(const QString& name, QSizeF size, const QColor& tint, qreal ratio) const {
    const QString path = images.value(name);
    if (path.isEmpty() || size.isEmpty()) return {};
    ratio = defaultRatio(ratio);
    QPixmap out((size * ratio).toSize());
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (path.endsWith(QLatin1String(".svg"))) {
        auto svg = renderer(path, SymbolWeight::medium);
        if (!svg) return {};
        QSizeF natural = svg->viewBoxF().size();
        // Fitted inside size and centred: a 100×50 picture in a 40×40 box becomes 40×20 at a
        // vertical offset of 10.
        natural.scale(size, Qt::KeepAspectRatio);
        svg->render(&p, QRectF(QPointF((size.width() - natural.width()) / 2, (size.height() - natural.height()) / 2), natural));
    } else {
        QImage img(path);
        if (img.isNull()) return {};
        QSizeF natural = img.size();
        natural.scale(size, Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF((size.width() - natural.width()) / 2, (size.height() - natural.height()) / 2), natural), img);
    }
    // The painter must end before tinted paints the pixmap again.
    p.end();
    return tint.isValid() ? tinted(out, tint) : out;
}

QPixmap tinted(const QPixmap& source, const QColor& tint) {
    if (source.isNull()) return source;
    QPixmap out(source.size());
    out.setDevicePixelRatio(source.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, source);
    // SourceIn keeps the alpha already drawn and replaces its colour with tint, so transparent
    // pixels stay transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The fill is in logical coordinates, pixel size divided by the ratio, so it covers the whole
    // pixmap at any ratio.
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(out.size()) / out.devicePixelRatio()), tint);
    return out;
}

}  // namespace ui
