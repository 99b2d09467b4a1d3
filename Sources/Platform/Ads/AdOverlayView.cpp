/*
 * Draws a full-window ad page: a dark backdrop with an "Ad" badge, and a centred white card
 * holding a picture, a headline, body text and a call-to-action pill. The picture is loaded once
 * from the creative's path, as SVG when the extension says so and as a bitmap otherwise. showOver
 * fits the overlay to the window and watches the window for resizes, so the overlay stays
 * full-size and on top. The close button and Escape both emit closeRequested and leave the actual
 * closing to whoever listens.
 */
#include "AdOverlayView.h"

#include "Widgets/EscapeKey.h"
#include "Widgets/LayerFocus.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSvgRenderer>

namespace {
constexpr qreal cardMaxWidth = 460;
constexpr qreal pictureAspect = 9.0 / 16.0;
}  // namespace

AdOverlayView::AdOverlayView(AdCreative adCreative, QWidget* window) : QWidget(window), creative(std::move(adCreative)) {
    setObjectName(QStringLiteral("adOverlay"));
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    // An SVG renders through QSvgRenderer. An invalid one is deleted, so paintEvent falls back to
    // the accent fill.
    if (creative.imagePath.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        picture = new QSvgRenderer(creative.imagePath, this);
        if (!picture->isValid()) {
            delete picture;
            picture = nullptr;
        }
    } else if (!creative.imagePath.isEmpty()) {
        // A failed bitmap load leaves the image null, and then only the accent fill is drawn.
        bitmap.load(creative.imagePath);
    }

    closeButtonView = new QPushButton(QStringLiteral("\u2715"), this);
    closeButtonView->setObjectName(QStringLiteral("adCloseButton"));
    closeButtonView->setAccessibleName(QStringLiteral("Close ad"));
    closeButtonView->setToolTip(QStringLiteral("Close ad"));
    closeButtonView->setCursor(Qt::PointingHandCursor);
    closeButtonView->setFixedSize(36, 36);
    closeButtonView->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,0.18); color: white; border: none; border-radius: 18px;"
        " font-size: 16px; font-weight: bold; }"
        "QPushButton:hover { background: rgba(255,255,255,0.30); }"));
    connect(closeButtonView, &QPushButton::clicked, this, &AdOverlayView::closeRequested);
    // The ad is the top layer while it shows: it holds the keys, Escape closes it before anything
    // under it, and the focus goes back where it was when it closes.
    ui::holdFocusWhileShown(this, [this] { return this; });
    ui::setEscapeAction(this, [this] { Q_EMIT closeRequested(); });
}

void AdOverlayView::showOver(QWidget* window) {
    setGeometry(window->rect());
    // The filter catches later window resizes, so eventFilter can keep the overlay covering the
    // whole window.
    window->installEventFilter(this);
    show();
    raise();
    // Focus moves to the overlay so that key presses, Escape included, reach keyPressEvent.
    setFocus();
}

bool AdOverlayView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // The overlay is raised again so it stays above the window's other children after the
        // resize.
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void AdOverlayView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AdOverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The close button stays 16 in from the top and right edges; in an 800-wide overlay its x is
    // 748.
    closeButtonView->move(width() - closeButtonView->width() - 16, 16);
}

QRectF AdOverlayView::cardRect() const {
    const qreal margin = 24;
    // The card is at most 460 wide and leaves 24 on each side; a 400-wide window gives a 352-wide
    // card.
    const qreal cardWidth = std::min<qreal>(cardMaxWidth, width() - 2 * margin);
    const qreal pictureHeight = cardWidth * pictureAspect;
    const qreal textHeight = 190;
    // The height is the picture plus 190 for text, capped so that 64 stays free above and below. A
    // 460-wide card needs 448.75, and a 500-tall window caps it at 372.
    const qreal cardHeight = std::min<qreal>(pictureHeight + textHeight, height() - 2 * 64);
    return QRectF((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
}

void AdOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(12, 14, 20, 240));

    // "Ad" badge, top left, so that the page never passes for the app's own content.
    QFont badgeFont = font();
    badgeFont.setPixelSize(12);
    badgeFont.setBold(true);
    painter.setFont(badgeFont);
    const QRectF badge(16, 22, 34, 22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 196, 0));
    painter.drawRoundedRect(badge, 5, 5);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("Ad"));

    const QRectF card = cardRect();
    // A card under 80 in either dimension draws only the backdrop and the badge.
    if (card.width() < 80 || card.height() < 80) return;
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 18, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(cardPath);

    // The picture gives way so that at least 120 remains for text, and the max below keeps its
    // height from going negative.
    const qreal pictureHeight = std::min(card.width() * pictureAspect, card.height() - 120);
    const QRectF pictureRect(card.left(), card.top(), card.width(), std::max<qreal>(0, pictureHeight));
    painter.save();
    // Clipping to the card path rounds the picture's top corners, and restore drops the clip
    // before the text is drawn.
    painter.setClipPath(cardPath);
    // The lightened accent fills the picture area first, so it shows behind a transparent or
    // missing picture.
    painter.fillRect(pictureRect, creative.accent.lighter(170));
    if (picture) {
        picture->render(&painter, pictureRect);
    } else if (!bitmap.isNull()) {
        painter.drawImage(pictureRect, bitmap);
    }
    painter.restore();

    const qreal pad = 22;
    qreal y = pictureRect.bottom() + 18;
    const qreal textWidth = card.width() - 2 * pad;

    QFont headlineFont = font();
    headlineFont.setPixelSize(21);
    headlineFont.setBold(true);
    painter.setFont(headlineFont);
    painter.setPen(QColor(20, 22, 28));
    QRectF headlineRect(card.left() + pad, y, textWidth, 30);
    painter.drawText(headlineRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(creative.headline, Qt::ElideRight, int(textWidth)));
    y += 36;

    QFont bodyFont = font();
    bodyFont.setPixelSize(14);
    painter.setFont(bodyFont);
    painter.setPen(QColor(90, 94, 104));
    const qreal buttonHeight = 42;
    // The body gets whatever space lies between the headline and the button, less a 12 gap, and
    // its height is clamped at 0.
    const QRectF bodyRect(card.left() + pad, y, textWidth, std::max<qreal>(0, card.bottom() - pad - buttonHeight - 12 - y));
    painter.drawText(bodyRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, creative.body);

    // The button sits at the card's bottom, inset by the padding, and a corner radius of half its
    // height makes it a pill.
    const QRectF button(card.left() + pad, card.bottom() - pad - buttonHeight, textWidth, buttonHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(creative.accent);
    painter.drawRoundedRect(button, buttonHeight / 2, buttonHeight / 2);
    QFont buttonFont = font();
    buttonFont.setPixelSize(15);
    buttonFont.setBold(true);
    painter.setFont(buttonFont);
    painter.setPen(Qt::white);
    painter.drawText(button, Qt::AlignCenter, creative.callToAction);
}
