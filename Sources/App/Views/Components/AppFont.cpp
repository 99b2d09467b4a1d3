/*
 * Builds the app's fonts from design sizes. The size is multiplied by designScale and converted
 * from logical pixels to typographic points for the primary screen. That size is then applied to
 * the installed Bookerly face of the weight, or else to the fallback families with a matching
 * weight and italic flag.
 */
#include "AppFont.h"

#include "DesignScale.h"
#include "Widgets/Screen.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

QString fontWeightSuffix(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular: return QStringLiteral("Regular");
        case FontWeight::medium: return QStringLiteral("Medium");
        case FontWeight::semiBold: return QStringLiteral("SemiBold");
        case FontWeight::bold: return QStringLiteral("Bold");
        case FontWeight::heavy: return QStringLiteral("Heavy");
        case FontWeight::extraBold: return QStringLiteral("ExtraBold");
        case FontWeight::italic: return QStringLiteral("Italic");
    }
    // Reached only when weight holds a value outside the enum; such a value reads as regular.
    return QStringLiteral("Regular");
}

double appFontPixelSize(int size) { return designScale() * size; }

namespace {

QFont::Weight qtWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::medium: return QFont::Medium;
        case FontWeight::semiBold: return QFont::DemiBold;
        case FontWeight::bold: return QFont::Bold;
        case FontWeight::heavy: return QFont::Black;
        case FontWeight::extraBold: return QFont::ExtraBold;
        // Both regular and italic map to normal weight; the fallback expresses italic through
        // setItalic instead.
        default: return QFont::Normal;
    }
}

// Sizes are design points, which are our logical pixels; QFont wants typographic points.
double pointsForPixels(double pixels) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, 96 dpi is assumed; for example, 18 logical pixels at 96 dpi gives 18
    // × 72 / 96 = 13.5 points.
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / dpi;
}

}  // namespace

QFont appFont(int size, FontWeight weight) {
    const double pixels = appFontPixelSize(size);
    const QString family = QStringLiteral("Bookerly");
    const QString style = fontWeightSuffix(weight);
    // Both the family and the exact style must be present, so a family installed without, say,
    // SemiBold takes the fallback path.
    if (QFontDatabase::families().contains(family) && QFontDatabase::styles(family).contains(style)) {
        // The size of 12 given here is replaced on the next line.
        QFont font = QFontDatabase::font(family, style, 12);
        font.setPointSizeF(pointsForPixels(pixels));
        return font;
    }
    // The fallback keeps the weight: without it every title on this platform would be regular.
    QFont font;
    font.setFamilies(ui::fallbackFamilies());
    font.setPointSizeF(pointsForPixels(pixels));
    font.setWeight(qtWeight(weight));
    font.setItalic(weight == FontWeight::italic);
    return font;
}
