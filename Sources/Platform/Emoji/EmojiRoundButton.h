/*
 * Declares the round button the picker uses to close and to choose a skin tone. Its kind is fixed
 * when it is built.
 */
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

class EmojiGlyphCache;

// A small round button of the picker: a cross (close) or an emoji (the skin-tone choice).
class EmojiRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { cross, glyph };
    explicit EmojiRoundButton(Kind kind, QWidget* parent = nullptr);

    void setGlyph(const QString& text);
    QString glyph() const { return glyphText; }
    void setColors(const QColor& background, const QColor& foreground);
    void setGlyphCache(EmojiGlyphCache* cache);
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Kind kind;
    QString glyphText;
    // A mostly transparent black fill, so the circle only tints whatever is drawn under it.
    QColor background{0, 0, 0, 20};
    QColor foreground{90, 90, 95};
    bool hovering = false;
    // A QPointer reads as null once the cache object is destroyed, so painting then skips the
    // glyph.
    QPointer<EmojiGlyphCache> glyphs;
};
