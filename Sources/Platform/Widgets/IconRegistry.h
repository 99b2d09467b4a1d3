#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QSizeF>
#include <QString>

#include <memory>

class QSvgRenderer;

namespace ui {

// Stroke weights of the symbols, as the screens name them.
enum class SymbolWeight { regular, medium, semibold, bold };

// Maps the symbol names ("chevron.left", "speaker.wave.2", ...) and named image assets
// ("tabbar_home", "icon_send_enable", ...) to our own SVG drawings under :/Icons (symbols, drawn
// as templates and tinted when drawn) and :/Images (images in their own colours). An unknown
// name gives a null pixmap.
class IconRegistry {
public:
    static IconRegistry& shared();

    bool hasSymbol(const QString& name) const;
    bool hasImage(const QString& name) const;

    // A symbol at a point size (the glyph's box is that many points square), tinted.
    QPixmap symbol(const QString& name, double pointSize, const QColor& tint,
                   SymbolWeight weight = SymbolWeight::medium, qreal devicePixelRatio = 0) const;
    // A named image at a size (keeping its aspect ratio inside it); tinted when tint is valid.
    QPixmap image(const QString& name, QSizeF size, const QColor& tint = {}, qreal devicePixelRatio = 0) const;
    // The natural size of a named image (its SVG view box or bitmap size); empty when unknown.
    QSizeF imageSize(const QString& name) const;

    QStringList symbolNames() const;
    QStringList imageNames() const;

private:
    IconRegistry();
    std::shared_ptr<QSvgRenderer> renderer(const QString& path, SymbolWeight weight) const;

    QHash<QString, QString> symbols;  // name -> resource path
    QHash<QString, QString> images;
    mutable QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
};

// Paints a pixmap filled with one colour where it is opaque (template rendering).
QPixmap tinted(const QPixmap& source, const QColor& tint);

}  // namespace ui
