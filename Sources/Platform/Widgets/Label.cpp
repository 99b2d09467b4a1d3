/*
 * Lays out attributed text with QTextLayout and keeps two cached layouts: an unwrapped one for
 * size hints and one for the last width asked, which painting, hit tests and heightForWidth use.
 * Every setter that changes the layout calls invalidate, which drops both caches. laidOut creates
 * lines up to the line limit. When text is left over, or the last line overflows, it builds a
 * separate one-line layout holding the rest of the text elided with "…". Painting and hit-testing
 * draw that line in place of the last one, and both shift the lines vertically by the same
 * alignment offset.
 */
#include "Label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ui {

namespace {
// The line width of the natural layout, large enough that no line is ever cut short.
constexpr double unlimitedWidth = 1.0e6;
}

Label::Label(QWidget* parent) : View(parent) {
    baseFont = QWidget::font();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void Label::setText(const QString& text) { setAttributedText(AttributedString(text)); }

void Label::setAttributedText(const AttributedString& text) {
    attributed = text;
    invalidate();
}

void Label::setFont(const QFont& font) {
    baseFont = font;
    invalidate();
}

void Label::setTextColor(const QColor& value) {
    color = value;
    update();
}

void Label::setAlignment(Qt::Alignment value) {
    // With no vertical flag the text is centred vertically: AlignLeft becomes AlignLeft |
    // AlignVCenter.
    if (!(value & Qt::AlignVertical_Mask)) value |= Qt::AlignVCenter;
    align = value;
    invalidate();
}

void Label::setNumberOfLines(int lines) {
    // A negative limit becomes 0, meaning unlimited.
    maxLines = std::max(0, lines);
    invalidate();
}

// Both caches are dropped; a change of colour only repaints, since it does not move any text.
void Label::invalidate() {
    naturalCache = Laid{};
    widthCache = Laid{};
    updateGeometry();
    update();
}

// Used for elide metrics: the font of the run at a position, otherwise baseFont, with kerning
// applied as absolute letter spacing.
QFont Label::fontAt(int position) const {
    const TextAttributes a = attributed.attributesAt(position);
    QFont f = a.font.value_or(baseFont);
    if (a.kerning) f.setLetterSpacing(QFont::AbsoluteSpacing, *a.kerning);
    return f;
}

// Clips each run to [from, to) and rebases it on from: a run over 5..15 with from 10 and to 20
// becomes start 0, length 5.
QList<QTextLayout::FormatRange> Label::formats(int from, int to) const {
    QList<QTextLayout::FormatRange> out;
    for (const AttributedRun& run : attributed.runs()) {
        const int start = std::max(run.start, from);
        const int end = std::min(run.start + run.length, to);
        if (end <= start) continue;
        QTextCharFormat format;
        if (run.attributes.font) format.setFont(*run.attributes.font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        if (run.attributes.color) format.setForeground(*run.attributes.color);
        if (run.attributes.underline) format.setFontUnderline(true);
        if (run.attributes.kerning) {
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(*run.attributes.kerning);
        }
        out.append({start - from, end - start, format});
    }
    return out;
}

const Label::Laid& Label::laidOut(double width) const {
    // The natural (unwrapped) layout answers size hints; the other one follows the width asked.
    Laid& cache = width < 0 ? naturalCache : widthCache;
    // Only the last width is remembered, so alternating widths (heightForWidth, then paint) lay
    // the text out again each time.
    if (cache.layout && cache.width == width) return cache;
    Laid laid;
    laid.width = width;
    QString text = attributed.text();
    // Line separators break lines inside one paragraph and keep the length, so run offsets stay
    // valid.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // Clamped to 1 so a zero-width label still produces lines.
    const double lineWidth = width < 0 ? unlimitedWidth : std::max(1.0, width);

    QTextOption option;
    option.setWrapMode(width < 0 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::Alignment(align & Qt::AlignHorizontal_Mask));
    laid.layout = std::make_unique<QTextLayout>(text, baseFont);
    laid.layout->setTextOption(option);
    laid.layout->setFormats(formats(0, int(text.size())));
    laid.layout->beginLayout();
    double y = 0;
    double widest = 0;
    while (true) {
        QTextLine line = laid.layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        ++laid.lines;
        // The remaining text gets no lines; the check below then finds it cut off.
        if (maxLines > 0 && laid.lines == maxLines) break;
    }
    laid.layout->endLayout();

    laid.shown = text;
    if (laid.lines > 0) {
        QTextLine last = laid.layout->lineAt(laid.lines - 1);
        const int lastStart = last.textStart();
        const bool cutOff = last.textStart() + last.textLength() < text.size();
        // Half a pixel of tolerance, and only for wrapped layouts, so the natural layout never
        // counts as too wide.
        const bool tooWide = width >= 0 && last.naturalTextWidth() > lineWidth + 0.5;
        if (cutOff || tooWide) {
            QString rest = text.mid(lastStart);
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            // The rest of the text is measured in the font at the start of the last line only.
            const QString elided = QFontMetricsF(fontAt(lastStart)).elidedText(rest, Qt::ElideRight, lineWidth);
            laid.elidedLine = std::make_unique<QTextLayout>(elided, baseFont);
            QTextOption single = option;
            single.setWrapMode(QTextOption::NoWrap);
            laid.elidedLine->setTextOption(single);
            QList<QTextLayout::FormatRange> shifted = formats(lastStart, int(text.size()));
            // Ranges are trimmed to the elided text: with 12 elided characters, a range starting
            // at 10 of length 8 keeps length 2, and one starting past the end gets 0.
            for (auto& range : shifted) range.length = std::max(0, std::min<int>(range.length, int(elided.size()) - range.start));
            laid.elidedLine->setFormats(shifted);
            laid.elidedLine->beginLayout();
            QTextLine line = laid.elidedLine->createLine();
            line.setLineWidth(lineWidth);
            // The same position as the line it replaces, so painting both layouts from one origin
            // puts it exactly there.
            line.setPosition(last.position());
            laid.elidedLine->endLayout();
            laid.shown = text.left(lastStart) + elided;
        }
    }
    // Width is the widest natural line, not the wrap width; height is the sum of the laid-out
    // lines.
    laid.size = QSizeF(widest, y);
    cache = std::move(laid);
    return cache;
}

QSize Label::sizeHint() const {
    const Laid& laid = laidOut(-1);
    double h = laid.size.height();
    // An empty label still reserves one line of height, so it does not collapse.
    if (attributed.isEmpty()) h = QFontMetricsF(baseFont).height();
    return QSize(int(std::ceil(laid.size.width())), int(std::ceil(h)));
}

// The width can shrink to 0 because eliding handles it; the height stays one natural layout high.
QSize Label::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

int Label::heightForWidth(int width) const {
    if (attributed.isEmpty()) return int(std::ceil(QFontMetricsF(baseFont).height()));
    // Replaces widthCache, so the next paint at a different width lays the text out again.
    return int(std::ceil(laidOut(width).size.height()));
}

QString Label::displayedText() const {
    QString shown = laidOut(width()).shown;
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return shown;
}

int Label::displayedLineCount() const { return laidOut(width()).lines; }

int Label::characterIndexAt(QPointF point) const {
    const Laid& laid = laidOut(width());
    if (laid.lines == 0) return -1;
    double top = 0;
    // The same offset as paintEvent, without its rounding.
    if (align & Qt::AlignVCenter) top = (height() - laid.size.height()) / 2;
    else if (align & Qt::AlignBottom) top = height() - laid.size.height();
    const QPointF local = point - QPointF(0, top);
    for (int i = 0; i < laid.lines; ++i) {
        const QTextLine line = laid.layout->lineAt(i);
        if (local.y() < line.y() || local.y() >= line.y() + line.height()) continue;
        const bool elidedHere = laid.elidedLine && i == laid.lines - 1;
        const QTextLine hit = elidedHere ? laid.elidedLine->lineAt(0) : line;
        const QRectF ink = hit.naturalTextRect();
        // Points left or right of the drawn text hit nothing.
        if (local.x() < ink.left() || local.x() > ink.right()) return -1;
        int index = hit.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        if (elidedHere) {
            index += line.textStart();
            // The index is rebased onto the full text; the last character of the elided line is
            // the ellipsis, so with a line starting at 20 and "Hello w…" (8 characters), indices
            // from 27 up return −1.
            if (index >= line.textStart() + laid.elidedLine->text().size() - 1) return -1;  // the ellipsis
        }
        // Clamped to the last character of the text.
        return std::min(index, attributed.length() - 1);
    }
    return -1;
}

void Label::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    const Laid& laid = laidOut(width());
    if (laid.lines == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color);
    double top = 0;
    if (align & Qt::AlignVCenter) top = (height() - laid.size.height()) / 2;
    else if (align & Qt::AlignBottom) top = height() - laid.size.height();
    // The top is rounded so the lines land on whole pixels.
    const QPointF origin(0, std::round(top));
    // The elided layout is drawn instead of the last plain line.
    const int plainLines = laid.elidedLine ? laid.lines - 1 : laid.lines;
    for (int i = 0; i < plainLines; ++i) laid.layout->lineAt(i).draw(&p, origin);
    if (laid.elidedLine) laid.elidedLine->lineAt(0).draw(&p, origin);
}

}  // namespace ui
