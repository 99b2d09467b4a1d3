/*
 * Builds the search box from a frameless, transparent QLineEdit placed between painted margins.
 * The left margin shows a magnifier and the right one shows a clear button while there is text.
 * The widget re-emits the line edit's text changes and turns clicks in the margins into focus or
 * clearing.
 */
#include "EmojiSearchField.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// The widths kept free left and right of the line edit; resizeEvent and clearRect both depend on
// them.
constexpr int iconSpace = 34;
constexpr int clearSpace = 30;
}  // namespace

EmojiSearchField::EmojiSearchField(QWidget* parent) : QWidget(parent), edit(new QLineEdit(this)) {
    edit->setFrame(false);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setClearButtonEnabled(false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // Repaints on every change because the clear button appears and disappears with the text.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        update();
        Q_EMIT textChanged(text);
    });
    setCursor(Qt::IBeamCursor);
}

void EmojiSearchField::setPlaceholder(const QString& text) { edit->setPlaceholderText(text); }

void EmojiSearchField::setColors(const QColor& backgroundColor, const QColor& text, const QColor& placeholder) {
    background = backgroundColor;
    iconColor = placeholder;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    edit->setPalette(palette);
    update();
}

void EmojiSearchField::setFont(const QFont& font) { edit->setFont(font); }

void EmojiSearchField::resizeEvent(QResizeEvent*) {
    // The width is clamped at zero so a very narrow field never gets a negative geometry.
    edit->setGeometry(iconSpace, 0, std::max(0, width() - iconSpace - clearSpace), height());
}

QRectF EmojiSearchField::clearRect() const {
    // An 18 px circle set 6 px into the right margin and centred vertically.
    return QRectF(width() - clearSpace + 6, (height() - 18) / 2.0, 18, 18);
}

void EmojiSearchField::mousePressEvent(QMouseEvent* event) {
    // The hit area is the circle grown by 6 px on each side (30×30). Clearing fires textChanged,
    // so listeners see the empty text. Any other press just focuses the edit.
    if (!edit->text().isEmpty() && clearRect().adjusted(-6, -6, 6, 6).contains(event->position())) {
        edit->clear();
        edit->setFocus();
        return;
    }
    edit->setFocus();
}

void EmojiSearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The radius is half the height less 4, so a 36 px field gets 14 px corners.
    box.addRoundedRect(QRectF(rect()), height() / 2.0 - 4, height() / 2.0 - 4);
    painter.fillPath(box, background);
    // The magnifier.
    painter.setPen(QPen(iconColor, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QPointF lens(16, height() / 2.0 - 1.5);
    painter.drawEllipse(lens, 5.5, 5.5);
    painter.drawLine(lens + QPointF(4.2, 4.2), lens + QPointF(8, 8));
    if (edit->text().isEmpty()) return;
    // The clear button: a filled circle with a cross.
    const QRectF clear = clearRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(iconColor);
    painter.drawEllipse(clear);
    // The cross uses the background colour so it looks cut out of the filled circle.
    painter.setPen(QPen(background, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = clear.center();
    painter.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
    painter.drawLine(c + QPointF(3.5, -3.5), c + QPointF(-3.5, 3.5));
}
