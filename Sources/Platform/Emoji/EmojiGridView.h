#pragma once

#include "Emoji.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPointer>

#include <vector>

class EmojiGlyphCache;
class QTimer;

// A titled run of emoji in the grid.
struct EmojiGridSection {
    QString title;
    std::vector<const Emoji*> emoji;
};

// The picker's scrolling grid: section titles over rows of emoji cells, the title of the
// section in view pinned at the top. Nothing is built per cell: each frame paints only the
// rows in view, from glyphs the cache draws on demand. A click picks, a long press (or a
// right click) asks for the emoji's preview.
class EmojiGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Colors {
        QColor background{255, 255, 255};
        QColor title{110, 110, 115};
        QColor highlight{0, 0, 0, 18};
        QColor placeholder{0, 0, 0, 14};
        QColor emptyText{110, 110, 115};
    };
    struct Cell {
        int section = -1;
        int index = -1;
        bool isValid() const { return section >= 0 && index >= 0; }
        bool operator==(const Cell&) const = default;
    };

    explicit EmojiGridView(QWidget* parent = nullptr);

    void setSections(std::vector<EmojiGridSection> sections);
    const std::vector<EmojiGridSection>& sections() const { return sectionList; }
    void setSkinTone(EmojiSkinTone tone);
    EmojiSkinTone skinTone() const { return tone; }
    void setGlyphCache(EmojiGlyphCache* cache);
    void setColors(const Colors& colors);
    void setTitleFont(const QFont& font);
    // Shown in the middle when no section holds an emoji.
    void setEmptyText(const QString& text);
    QString emptyText() const { return emptyMessage; }

    // Scrolls so that the section's title is at the top.
    void scrollToSection(int section);
    // The section whose rows reach the top of the view.
    int currentSection() const;
    double contentOffset() const;
    void setContentOffset(double offset);

    int columns() const;
    QRect cellRect(const Cell& cell) const;  // in viewport coordinates
    Cell cellAt(QPoint viewportPoint) const;
    const Emoji* emojiAt(const Cell& cell) const;
    // The form shown for an emoji: its toned form when the tone applies.
    const QString& shownText(const Emoji& emoji) const { return emoji.textWithTone(tone); }
    // Cells painted in the last frame.
    int lastFrameCellCount() const { return paintedCells; }

    static constexpr int cellSide = 44;
    static constexpr int glyphSide = 32;

Q_SIGNALS:
    void emojiClicked(const Emoji* emoji, QRect cellRect);
    void emojiLongPressed(const Emoji* emoji, QRect cellRect);
    void currentSectionChanged(int section);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void relayout();
    int rowsOf(int section) const;
    double cellWidth() const;
    void longPressed();
    void setHovered(const Cell& cell);
    void paintTitle(QPainter& painter, int section, double y);

    std::vector<EmojiGridSection> sectionList;
    std::vector<double> sectionTop;  // content offsets of each section's title
    double contentHeight = 0;
    int columnCount = 1;
    EmojiSkinTone tone = EmojiSkinTone::none;
    QPointer<EmojiGlyphCache> glyphs;
    Colors colors;
    QFont titleFont;
    QString emptyMessage;
    int lastSection = -1;
    int paintedCells = 0;

    Cell hovered;
    Cell pressedCell;
    QPoint pressPoint;
    int pressScroll = 0;
    bool pressed = false;
    bool dragScrolling = false;
    bool longPressFired = false;
    QTimer* longPressTimer = nullptr;

    static constexpr int sideMargin = 10;
    static constexpr int titleHeight = 34;
    static constexpr int sectionGap = 6;
};
