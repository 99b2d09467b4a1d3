/*
 * Implements the bubble that offers an emoji's choices, or a single enlarged preview, over the
 * picker. The widget covers its whole parent so that clicks outside the bubble reach it. place
 * sizes and positions the bubble, shows it and takes the focus. choiceRect lays out cells in
 * columnCount columns under a name line, and painting, hit-testing and keys all use it. Choosing
 * hides the bubble and emits chosen with the index; Escape or an outside click go through close,
 * which emits closed.
 */
#include "EmojiChoicePopup.h"

#include "EmojiGlyphCache.h"

#include "Widgets/EscapeKey.h"
#include "Widgets/FocusRing.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

EmojiChoicePopup::EmojiChoicePopup(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    nameFont.setPixelSize(12);
    nameFont.setWeight(QFont::Medium);
    hide();
    // The bubble is a layer of its own over the picker: Escape closes it and leaves the picker.
    ui::setEscapeAction(this, [this] { close(); });
}

void EmojiChoicePopup::setColors(const Colors& value) {
    colors = value;
    update();
}

void EmojiChoicePopup::setFont(const QFont& font) {
    nameFont = font;
    update();
}

void EmojiChoicePopup::setGlyphCache(EmojiGlyphCache* cache) { glyphs = cache; }

void EmojiChoicePopup::showChoices(std::vector<Choice> choices, int selected, int columns, QRect anchor) {
    choiceList = std::move(choices);
    preview = false;
    selectedIndex = selected;
    hoveredIndex = -1;
    // Columns are capped by the number of choices and are at least 1. For example, 3 choices with
    // 6 columns give 1 row of 3, and 7 choices with 3 columns give 3 rows. No choices give 1
    // column and 0 rows.
    columnCount = std::max(1, std::min(columns, int(choiceList.size())));
    const int rows = (int(choiceList.size()) + columnCount - 1) / columnCount;
    place(anchor, QSize(columnCount * choiceSide, nameHeight + rows * choiceSide));
}

void EmojiChoicePopup::showPreview(Choice choice, QRect anchor) {
    choiceList = {std::move(choice)};
    preview = true;
    selectedIndex = -1;
    hoveredIndex = -1;
    columnCount = 1;
    const int textWidth = QFontMetrics(nameFont).horizontalAdvance(choiceList.front().name) + 2 * padding;
    // The width fits the name plus padding but stays between the glyph width plus padding and 260,
    // so a long name is elided later in paintEvent.
    place(anchor, QSize(std::clamp(textWidth, previewGlyph + 2 * padding, 260), previewGlyph + 2 * padding + nameHeight));
}

void EmojiChoicePopup::place(QRect anchor, QSize content) {
    QWidget* host = parentWidget();
    // Takes the parent's whole rect, so the popup catches clicks anywhere over the picker.
    setGeometry(host->rect());
    const QSize size = content + QSize(2 * padding, 2 * padding);
    // Above the anchor when there is room, as a finger would otherwise cover it; else below.
    int y = anchor.top() - size.height() - 4;
    if (y < 8) y = anchor.bottom() + 4;
    // The clamp keeps an 8-pixel margin inside the host. When the bubble is taller than the host,
    // the max holds the upper limit at 8, so the bubble pins to the top.
    y = std::clamp(y, 8, std::max(8, height() - size.height() - 8));
    const int x = std::clamp(anchor.center().x() - size.width() / 2, 8, std::max(8, width() - size.width() - 8));
    bubble = QRect(QPoint(x, y), size);
    show();
    raise();
    setFocus();
    // The glyphs are few: draw them now so that the bubble opens complete.
    if (glyphs) {
        const int side = preview ? previewGlyph : choiceGlyph;
        for (const Choice& choice : choiceList) glyphs->glyphNow(choice.text, side, devicePixelRatioF());
    }
    update();
}

void EmojiChoicePopup::hideBubble() {
    // The focus goes back to the picker: hiding the bubble while it holds the focus would hand it
    // on as a Tab press does, to whatever control comes next in the window.
    if (hasFocus() && parentWidget()) parentWidget()->setFocus(Qt::OtherFocusReason);
    hide();
}

void EmojiChoicePopup::close() {
    // Once the bubble is hidden, a second close emits no further closed signal.
    if (isHidden()) return;
    hideBubble();
    Q_EMIT closed();
}

QRectF EmojiChoicePopup::choiceRect(int index) const {
    // The preview has a single cell spanning the bubble's inner width above its name line, so
    // index is not used.
    if (preview) return QRectF(bubble.left() + padding, bubble.top() + padding, bubble.width() - 2 * padding, previewGlyph + padding);
    const int row = index / columnCount;
    const int column = index % columnCount;
    return QRectF(bubble.left() + padding + column * choiceSide, bubble.top() + padding + nameHeight + row * choiceSide,
                  choiceSide, choiceSide);
}

QPoint EmojiChoicePopup::choiceCenter(int index) const { return choiceRect(index).center().toPoint(); }

int EmojiChoicePopup::choiceAt(QPoint point) const {
    for (int i = 0; i < int(choiceList.size()); ++i)
        if (choiceRect(i).contains(point)) return i;
    return -1;
}

void EmojiChoicePopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A soft shadow under the bubble, then the bubble.
    for (int i = 6; i >= 1; --i) {
        QPainterPath shade;
        shade.addRoundedRect(QRectF(bubble).adjusted(-i, -i + 3, i, i + 3), 16 + i, 16 + i);
        QColor c = colors.shadow;
        c.setAlphaF(c.alphaF() / 6.0);
        painter.fillPath(shade, c);
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(bubble), 16, 16);
    painter.fillPath(path, colors.bubble);

    // The name line shows the hovered choice, else the selected one, else the first.
    const int shownName = hoveredIndex >= 0 ? hoveredIndex : (selectedIndex >= 0 ? selectedIndex : 0);
    painter.setFont(nameFont);
    painter.setPen(colors.text);
    const QString name = choiceList.empty() ? QString() : choiceList[std::size_t(shownName)].name;
    // The preview puts the name under its glyph; the choice grid puts it above the cells.
    const QRectF nameBox = preview ? QRectF(bubble.left() + padding, bubble.bottom() - padding - nameHeight, bubble.width() - 2 * padding, nameHeight)
                                   : QRectF(bubble.left() + padding, bubble.top() + padding, bubble.width() - 2 * padding, nameHeight);
    painter.drawText(nameBox, Qt::AlignCenter, QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, int(nameBox.width())));

    const int side = preview ? previewGlyph : choiceGlyph;
    for (int i = 0; i < int(choiceList.size()); ++i) {
        const QRectF cell = choiceRect(i);
        if (!preview && (i == selectedIndex || i == hoveredIndex)) {
            QPainterPath mark;
            mark.addRoundedRect(cell.adjusted(2, 2, -2, -2), 10, 10);
            painter.fillPath(mark, colors.selection);
        }
        const QImage glyph = glyphs ? glyphs->glyphNow(choiceList[std::size_t(i)].text, side, devicePixelRatioF()) : QImage();
        painter.drawImage(QRectF(cell.center().x() - side / 2.0, cell.center().y() - side / 2.0, side, side), glyph);
    }
    // The choice Space or Return would take.
    if (hasFocus() && focusShown && !choiceList.empty())
        ui::paintFocusRing(painter, choiceRect(std::clamp(selectedIndex, 0, int(choiceList.size()) - 1)).adjusted(1, 1, -1, -1), 10);
}

void EmojiChoicePopup::mouseMoveEvent(QMouseEvent* event) {
    const int index = choiceAt(event->position().toPoint());
    if (index == hoveredIndex) return;
    hoveredIndex = index;
    update();
}

// Accepting the press keeps it from reaching the widgets beneath this full-parent overlay.
void EmojiChoicePopup::mousePressEvent(QMouseEvent* event) { event->accept(); }

void EmojiChoicePopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = choiceAt(event->position().toPoint());
    if (index >= 0) {
        hideBubble();
        Q_EMIT chosen(index);
        return;
    }
    // A release on the bubble's padding or name line does nothing; only a release outside the
    // bubble closes it.
    if (!bubble.contains(event->position().toPoint())) close();
}

void EmojiChoicePopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return close();
    // Space and Return choose the marked choice (the preview's one), as a click on it does.
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only unmodified presses choose; with modifiers, the key goes on to QWidget's handling.
    if (press && event->modifiers() == Qt::NoModifier && !choiceList.empty()) {
        const int index = std::clamp(selectedIndex, 0, int(choiceList.size()) - 1);
        hideBubble();
        Q_EMIT chosen(index);
        return;
    }
    QWidget::keyPressEvent(event);
}

void EmojiChoicePopup::focusInEvent(QFocusEvent* event) {
    // The ring is shown only for the focus reasons that ui::focusShowsFor accepts.
    focusShown = ui::focusShowsFor(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void EmojiChoicePopup::focusOutEvent(QFocusEvent* event) {
    focusShown = false;
    QWidget::focusOutEvent(event);
    update();
}
