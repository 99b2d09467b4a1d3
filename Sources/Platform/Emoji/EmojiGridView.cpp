/*
 * Lays the sections out as a column of title bands, each followed by rows of fixed-height cells.
 * relayout() caches the section tops in sectionTop, and points, cells and emoji are mapped through
 * that table and the scroll bar's value. paintEvent walks only the sections and rows that meet the
 * viewport and asks the glyph cache for each glyph on this view's behalf, after dropping what it
 * queued for the previous frame. Where no glyph is ready it paints a placeholder, and glyphReady
 * repaints the viewport. In the mouse handlers, a press arms a long-press timer and a vertical
 * move past the threshold turns the press into drag scrolling. A release on the pressed cell is a
 * click, unless a drag or a long press came first.
 */
#include "EmojiGridView.h"

#include "EmojiGlyphCache.h"

#include "Widgets/KeyScrolling.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// Only vertical travel is measured against this (see mouseMoveEvent).
constexpr int dragThreshold = 8;
constexpr int longPressMs = 500;
}  // namespace

EmojiGridView::EmojiGridView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A thin indicator over the grid, as a phone shows while scrolling.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 1px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 55); border-radius: 2px; min-height: 32px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // Tracking makes move events arrive with no button held, which is what drives the hover
    // highlight.
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    longPressTimer = new QTimer(this);
    longPressTimer->setSingleShot(true);
    longPressTimer->setInterval(longPressMs);
    connect(longPressTimer, &QTimer::timeout, this, &EmojiGridView::longPressed);
    // Set here so that glyphReady is connected before the first paint asks for glyphs.
    setGlyphCache(&EmojiGlyphCache::shared());
    ui::enableKeyScrolling(this);
}

void EmojiGridView::setSections(std::vector<EmojiGridSection> sections) {
    sectionList = std::move(sections);
    // The hovered and pressed cells index into the old sections, so they are reset. lastSection -1
    // makes the next scroll report its section.
    hovered = {};
    pressed = false;
    longPressTimer->stop();
    lastSection = -1;
    // relayout runs before the scroll bar is set, because setting it calls scrollContentsBy, which
    // reads sectionTop through currentSection.
    relayout();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void EmojiGridView::setSkinTone(EmojiSkinTone value) {
    if (tone == value) return;
    tone = value;
    viewport()->update();
}

void EmojiGridView::setGlyphCache(EmojiGlyphCache* cache) {
    // The old cache is disconnected so that its glyphReady no longer repaints this view. Any glyph
    // becoming ready repaints the whole viewport.
    if (glyphs) disconnect(glyphs, nullptr, this, nullptr);
    glyphs = cache;
    if (glyphs) connect(glyphs, &EmojiGlyphCache::glyphReady, viewport(), qOverload<>(&QWidget::update));
}

void EmojiGridView::setColors(const Colors& value) {
    colors = value;
    viewport()->update();
}

void EmojiGridView::setTitleFont(const QFont& font) {
    titleFont = font;
    viewport()->update();
}

void EmojiGridView::setEmptyText(const QString& text) {
    emptyMessage = text;
    viewport()->update();
}

int EmojiGridView::columns() const { return columnCount; }

double EmojiGridView::cellWidth() const {
    // Cells stretch to share the width between the margins. A 340-pixel viewport gives 320 / 7 =
    // 45.7 points per cell, and the max keeps the width positive.
    return double(std::max(1, viewport()->width() - 2 * sideMargin)) / columnCount;
}

int EmojiGridView::rowsOf(int section) const {
    const int count = int(sectionList[std::size_t(section)].emoji.size());
    // Ceiling division: 10 emoji in 7 columns take 2 rows, and an empty section takes 0.
    return (count + columnCount - 1) / columnCount;
}

void EmojiGridView::relayout() {
    // The column count comes from the fixed cellSide and is at least 1, so a narrow view still
    // shows one column.
    columnCount = std::max(1, (viewport()->width() - 2 * sideMargin) / cellSide);
    sectionTop.assign(sectionList.size(), 0);
    double y = 0;
    for (std::size_t s = 0; s < sectionList.size(); ++s) {
        sectionTop[s] = y;
        // Each section takes a title band, its rows and a gap. 10 emoji in 7 columns take 34 + 2 ×
        // 44 + 6 = 128.
        y += titleHeight + rowsOf(int(s)) * cellSide + sectionGap;
    }
    contentHeight = y;
    QScrollBar* bar = verticalScrollBar();
    // The range ends where the content's bottom meets the viewport's bottom, and is 0 when
    // everything fits.
    bar->setRange(0, std::max(0, int(std::ceil(contentHeight)) - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(cellSide);
}

void EmojiGridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// The base class is not called, so the viewport is not shifted: paintEvent draws everything from
// contentOffset, so a repaint is enough. The current section is reported only when it changes.
void EmojiGridView::scrollContentsBy(int, int) {
    viewport()->update();
    const int section = currentSection();
    if (section != lastSection) {
        lastSection = section;
        Q_EMIT currentSectionChanged(section);
    }
}

double EmojiGridView::contentOffset() const { return verticalScrollBar()->value(); }

void EmojiGridView::setContentOffset(double offset) { verticalScrollBar()->setValue(int(std::lround(offset))); }

void EmojiGridView::scrollToSection(int section) {
    if (section < 0 || section >= int(sectionList.size())) return;
    setContentOffset(sectionTop[std::size_t(section)]);
    // The last sections may not reach the top; the chosen one is still the current one.
    if (lastSection != section) {
        lastSection = section;
        Q_EMIT currentSectionChanged(section);
    }
}

int EmojiGridView::currentSection() const {
    if (sectionList.empty()) return -1;
    const double top = contentOffset();
    // The current section is the one before the first top past the offset. With tops 0, 128 and
    // 300 and offset 128, upper_bound of 128.5 lands on index 2, giving section 1. The half point
    // keeps a section scrolled exactly to its top from counting as the one above.
    auto it = std::upper_bound(sectionTop.begin(), sectionTop.end(), top + 0.5);
    return std::max(0, int(it - sectionTop.begin()) - 1);
}

QRect EmojiGridView::cellRect(const Cell& cell) const {
    if (!cell.isValid() || cell.section >= int(sectionList.size())) return {};
    const double w = cellWidth();
    const int row = cell.index / columnCount;
    const int column = cell.index % columnCount;
    const double x = sideMargin + column * w;
    // Content y minus the scroll offset gives viewport coordinates.
    const double y = sectionTop[std::size_t(cell.section)] + titleHeight + row * cellSide - contentOffset();
    return QRectF(x, y, w, cellSide).toAlignedRect();
}

EmojiGridView::Cell EmojiGridView::cellAt(QPoint point) const {
    if (sectionList.empty()) return {};
    const double y = point.y() + contentOffset();
    // The lookup is the same as in currentSection, without the tolerance, since this is a point.
    auto it = std::upper_bound(sectionTop.begin(), sectionTop.end(), y);
    const int section = int(it - sectionTop.begin()) - 1;
    if (section < 0) return {};
    const double inSection = y - sectionTop[std::size_t(section)] - titleHeight;
    // A point on a title band is no cell.
    if (inSection < 0) return {};
    const int row = int(inSection / cellSide);
    const double x = point.x() - sideMargin;
    if (x < 0) return {};
    const int column = int(x / cellWidth());
    if (column >= columnCount) return {};
    const int index = row * columnCount + column;
    // This also rejects the empty tail of a last row and the gap below it, where the row number
    // runs past the section's rows.
    if (index >= int(sectionList[std::size_t(section)].emoji.size())) return {};
    return {section, index};
}

const Emoji* EmojiGridView::emojiAt(const Cell& cell) const {
    if (!cell.isValid() || cell.section >= int(sectionList.size())) return nullptr;
    const auto& emoji = sectionList[std::size_t(cell.section)].emoji;
    return cell.index < int(emoji.size()) ? emoji[std::size_t(cell.index)] : nullptr;
}

void EmojiGridView::paintTitle(QPainter& painter, int section, double y) {
    const QRectF band(0, y, viewport()->width(), titleHeight);
    // The band is filled so that a pinned title hides the rows scrolled beneath it.
    painter.fillRect(band, colors.background);
    painter.setPen(colors.title);
    painter.setFont(titleFont);
    painter.drawText(band.adjusted(sideMargin + 6, 4, -sideMargin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     sectionList[std::size_t(section)].title);
}

void EmojiGridView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), colors.background);
    paintedCells = 0;
    // The previous frame's unstarted requests are dropped before this frame asks, so the worker
    // draws only what is now in view.
    if (glyphs) glyphs->dropQueued(this);

    // all_of is true for no sections as well, so an empty section list also shows the empty text.
    const bool empty = std::all_of(sectionList.begin(), sectionList.end(),
                                   [](const EmojiGridSection& s) { return s.emoji.empty(); });
    if (empty) {
        if (!emptyMessage.isEmpty()) {
            QFont font = titleFont;
            font.setPixelSize(15);
            font.setWeight(QFont::Normal);
            painter.setFont(font);
            painter.setPen(colors.emptyText);
            // The lower third is cut off, so the message sits above the middle.
            painter.drawText(viewport()->rect().adjusted(20, 0, -20, -viewport()->height() / 3),
                             Qt::AlignCenter | Qt::TextWordWrap, emptyMessage);
        }
        return;
    }

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double top = contentOffset();
    const double bottom = top + viewport()->height();
    const double w = cellWidth();
    const qreal ratio = devicePixelRatioF();
    // The loop starts at the section reaching the top and stops at the first one whose title
    // starts below the bottom.
    const int first = currentSection();
    for (int s = first; s < int(sectionList.size()) && sectionTop[std::size_t(s)] < bottom; ++s) {
        const auto& emoji = sectionList[std::size_t(s)].emoji;
        const double rowsTop = sectionTop[std::size_t(s)] + titleHeight;
        // The first row is the one under the top edge, or row 0 when the rows start below it. With
        // top 200 and rowsTop 162, (38) / 44 gives row 0.
        const int firstRow = std::max(0, int((top - rowsTop) / cellSide));
        const int lastRow = std::min(rowsOf(s) - 1, int((bottom - rowsTop) / cellSide));
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = 0; column < columnCount; ++column) {
                const int index = row * columnCount + column;
                if (index >= int(emoji.size())) break;
                const QRectF cell(sideMargin + column * w, rowsTop + row * cellSide - top, w, cellSide);
                const Cell here{s, index};
                // While a press turns into a drag, the pressed cell loses its highlight.
                if (here == hovered || (pressed && here == pressedCell && !dragScrolling)) {
                    QPainterPath highlight;
                    const double side = cellSide - 4;
                    highlight.addRoundedRect(QRectF(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side), 10, 10);
                    painter.fillPath(highlight, colors.highlight);
                }
                const QRectF glyphBox(cell.center().x() - glyphSide / 2.0, cell.center().y() - glyphSide / 2.0, glyphSide, glyphSide);
                // Requests carry this view as requester so that the next frame's dropQueued can
                // drop them.
                const QImage glyph = glyphs ? glyphs->glyph(shownText(*emoji[std::size_t(index)]), glyphSide, ratio, this) : QImage();
                if (!glyph.isNull()) {
                    painter.drawImage(glyphBox, glyph);
                } else {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(colors.placeholder);
                    painter.drawEllipse(glyphBox.adjusted(5, 5, -5, -5));
                }
                ++paintedCells;
            }
        }
        // The section's title, in place or pinned at the top until the next section pushes it away.
        double titleY = sectionTop[std::size_t(s)] - top;
        if (s == first) {
            const double nextTop = s + 1 < int(sectionList.size()) ? sectionTop[std::size_t(s) + 1] - top : bottom;
            // The first section's title stays at 0 until the next section comes within a title's
            // height, then moves up with it. With the next top at 20, the title is at -14.
            titleY = std::min(std::max(0.0, titleY), nextTop - titleHeight);
        }
        // Titles are painted after the rows so that they cover them.
        paintTitle(painter, s, titleY);
    }
}

void EmojiGridView::setHovered(const Cell& cell) {
    if (cell == hovered) return;
    hovered = cell;
    viewport()->update();
}

void EmojiGridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    pressed = true;
    dragScrolling = false;
    longPressFired = false;
    pressPoint = event->position().toPoint();
    // The scroll value is kept so that the drag scrolls relative to where the press began.
    pressScroll = verticalScrollBar()->value();
    // This may be an invalid cell (title or margin); then neither release nor long press finds an
    // emoji.
    pressedCell = cellAt(pressPoint);
    longPressTimer->start();
    viewport()->update();
}

void EmojiGridView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!pressed) return setHovered(cellAt(point));
    // Once the long press has fired, movement no longer starts a drag.
    if (!dragScrolling && !longPressFired && std::abs(point.y() - pressPoint.y()) > dragThreshold) {
        dragScrolling = true;
        longPressTimer->stop();
        setHovered({});
    }
    // The content follows the pointer: moving 50 points down from the press sets pressScroll - 50,
    // which the scroll bar clamps to its range.
    if (dragScrolling) verticalScrollBar()->setValue(pressScroll - (point.y() - pressPoint.y()));
}

void EmojiGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    longPressTimer->stop();
    const bool wasDragging = dragScrolling;
    pressed = false;
    dragScrolling = false;
    viewport()->update();
    // A drag or a long press takes the release, so no click follows.
    if (wasDragging || longPressFired) return;
    const Cell cell = cellAt(event->position().toPoint());
    // A click needs press and release on the same cell.
    if (!cell.isValid() || !(cell == pressedCell)) return;
    if (const Emoji* emoji = emojiAt(cell)) Q_EMIT emojiClicked(emoji, cellRect(cell));
}

void EmojiGridView::longPressed() {
    // A press released, or turned into a drag, before the timeout shows nothing.
    if (!pressed || dragScrolling) return;
    longPressFired = true;
    if (const Emoji* emoji = emojiAt(pressedCell)) Q_EMIT emojiLongPressed(emoji, cellRect(pressedCell));
}

void EmojiGridView::contextMenuEvent(QContextMenuEvent* event) {
    // The event position is in the scroll area's coordinates; cellAt expects the viewport's.
    const Cell cell = cellAt(viewport()->mapFrom(this, event->pos()));
    if (const Emoji* emoji = emojiAt(cell)) Q_EMIT emojiLongPressed(emoji, cellRect(cell));
}

void EmojiGridView::leaveEvent(QEvent* event) {
    // The pointer has left, so no cell stays highlighted.
    setHovered({});
    QAbstractScrollArea::leaveEvent(event);
}
