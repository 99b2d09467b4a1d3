#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class EmojiGlyphCache;

// A bubble over the picker offering emoji to choose from: the toned forms of one emoji, the
// skin tones, or one emoji enlarged with its name (the long-press preview). It covers its parent
// so that a click beside the bubble closes it; the name of the choice under the pointer shows
// on its top line. Space and Return choose the marked choice.
class EmojiChoicePopup : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QString text;
        QString name;
    };
    struct Colors {
        QColor bubble{255, 255, 255};
        QColor text{60, 60, 67};
        QColor selection{0, 0, 0, 24};
        QColor shadow{0, 0, 0, 60};
    };

    explicit EmojiChoicePopup(QWidget* parent);

    // Choices in rows of at most columns; selected is outlined (-1: none).
    void showChoices(std::vector<Choice> choices, int selected, int columns, QRect anchor);
    // One emoji, large, with its name; a click on it chooses it (index 0).
    void showPreview(Choice choice, QRect anchor);
    void close();

    void setColors(const Colors& colors);
    void setFont(const QFont& font);
    void setGlyphCache(EmojiGlyphCache* cache);

    const std::vector<Choice>& choices() const { return choiceList; }
    QRect bubbleRect() const { return bubble; }
    // The centre of a choice, in this widget's coordinates.
    QPoint choiceCenter(int index) const;

Q_SIGNALS:
    void chosen(int index);
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void hideBubble();
    void place(QRect anchor, QSize content);
    QRectF choiceRect(int index) const;
    int choiceAt(QPoint point) const;

    std::vector<Choice> choiceList;
    int selectedIndex = -1;
    int hoveredIndex = -1;
    int columnCount = 1;
    bool preview = false;
    bool focusShown = false;  // the focus came while the person works with the keys
    QRect bubble;
    Colors colors;
    QFont nameFont;
    QPointer<EmojiGlyphCache> glyphs;

    static constexpr int choiceSide = 44;
    static constexpr int choiceGlyph = 34;
    static constexpr int previewGlyph = 72;
    static constexpr int nameHeight = 26;
    static constexpr int padding = 8;
};
