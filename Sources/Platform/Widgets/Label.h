#pragma once

#include "AttributedString.h"
#include "View.h"

#include <QTextLayout>

#include <memory>

namespace ui {

// A text label. Text is always plain: markup in server or user text shows literally. Attributed
// runs give fonts, colours, underline and kerning; lines wrap at word boundaries up to a line
// limit, and the last line is elided with "…" when the text does not fit.
class Label : public View {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return attributed.text(); }
    void setAttributedText(const AttributedString& text);
    const AttributedString& attributedText() const { return attributed; }

    void setFont(const QFont& font);
    QFont font() const { return baseFont; }
    void setTextColor(const QColor& color);
    QColor textColor() const { return color; }
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return align; }
    // 0 = unlimited; 1 = one line (the default).
    void setNumberOfLines(int lines);
    int numberOfLines() const { return maxLines; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maxLines != 1; }
    int heightForWidth(int width) const override;

    // The index (UTF-16 offset) of the character under a point in the label, or -1.
    int characterIndexAt(QPointF point) const;
    // The text as drawn, after eliding (for tests and accessibility).
    QString displayedText() const;
    int displayedLineCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        std::unique_ptr<QTextLayout> elidedLine;  // replaces the last line when elided
        int lines = 0;
        QSizeF size;
        double width = -1;
        QString shown;
    };
    const Laid& laidOut(double width) const;
    void invalidate();
    QList<QTextLayout::FormatRange> formats(int from, int to) const;
    QFont fontAt(int position) const;

    AttributedString attributed;
    QFont baseFont;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int maxLines = 1;
    mutable Laid naturalCache;
    mutable Laid widthCache;
};

}  // namespace ui
