#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class EmojiGlyphCache;

// The row of category buttons under the grid: one emoji stands for each category, the current
// one in full colour on a soft pill, the others faded. A click chooses a category.
class EmojiCategoryBar : public QWidget {
    Q_OBJECT
public:
    explicit EmojiCategoryBar(QWidget* parent = nullptr);

    // One symbol (an emoji's text) and one accessible title per category.
    void setItems(std::vector<QString> symbols, std::vector<QString> titles);
    int count() const { return int(symbols.size()); }
    // -1: none (while searching).
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected; }
    void setColors(const QColor& background, const QColor& pill);
    void setGlyphCache(EmojiGlyphCache* cache);
    QRect itemRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void itemClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::vector<QString> symbols;
    std::vector<QString> titles;
    int selected = -1;
    QColor background{255, 255, 255};
    QColor pill{0, 0, 0, 20};
    QPointer<EmojiGlyphCache> glyphs;

    static constexpr int glyphSide = 22;
};
