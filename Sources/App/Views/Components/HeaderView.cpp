#include "HeaderView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "ViewHelpers.h"

#include <QPointer>

namespace {

void styleSymbolButton(ui::Button* button, const QString& symbol) {
    button->setSymbol(symbol, 20, ui::SymbolWeight::medium);
    button->setTintColor(AppColor::primaryText);
    button->setCornerRadius(0);
    button->setBackgroundColor(Qt::transparent);
}

// Centres a rectangle of the given size vertically in a container of the given height.
QRect centredY(double x, double w, double h, double containerHeight) {
    return QRectF(x, (containerHeight - h) / 2, w, h).toRect();
}

}  // namespace

HeaderView::HeaderView(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
}

void HeaderView::setupViews() {
    const double s = designScale();
    pickModelButton->setCornerRadius(20 * s);
    pickModelButton->setClipsToBounds(true);
    pickModelButton->setBackgroundColor(AppColor::surface);

    modelThumb->setCornerRadius(15 * s);
    modelThumb->setClipsToBounds(true);
    modelThumb->setContentMode(ui::ContentMode::aspectFill);

    ui::AttributedString name;
    ui::TextAttributes first;
    first.font = appFont(24, FontWeight::regular);
    first.color = AppColor::primaryText;
    ui::TextAttributes rest;
    rest.font = appFont(16, FontWeight::regular);
    rest.color = AppColor::primaryText;
    name.append(QStringLiteral("O"), first).append(QStringLiteral("XU"), rest);
    modelLabel->setAttributedText(name);

    arrowIcon->setSymbol(QStringLiteral("chevron.right"), 14, ui::SymbolWeight::medium);
    arrowIcon->setTintColor(AppColor::secondaryText);
    arrowIcon->setContentMode(ui::ContentMode::aspectFit);

    styleSymbolButton(speakerButton, QStringLiteral("speaker.wave.2"));
    styleSymbolButton(actionButton, QStringLiteral("ellipsis"));
    styleSymbolButton(backButton, QStringLiteral("chevron.left"));
    styleSymbolButton(plusButton, QStringLiteral("plus"));
    styleSymbolButton(deleteButton, QStringLiteral("trash"));

    centerLabel->setTextColor(AppColor::primaryText);
    centerLabel->setFont(appFont(18, FontWeight::bold));
    leadingLabel->setTextColor(AppColor::primaryText);
    leadingLabel->setFont(appFont(16, FontWeight::bold));

    bottomLine->setBackgroundColor(AppColor::surface);

    for (QWidget* control : std::initializer_list<QWidget*>{pickModelButton, speakerButton, actionButton, backButton,
                                                            plusButton, deleteButton, leadingLabel, centerLabel})
        control->hide();
}

void HeaderView::setupLayout() {
    ui::addSubview(this, headerFrame);
    ui::addSubview(this, bottomLine);
    ui::addSubview(pickModelButton, modelThumb);
    ui::addSubview(pickModelButton, modelLabel);
    ui::addSubview(pickModelButton, arrowIcon);
    for (QWidget* control : std::initializer_list<QWidget*>{pickModelButton, centerLabel, leadingLabel, speakerButton,
                                                            actionButton, backButton, plusButton, deleteButton})
        ui::addSubview(headerFrame, control);
    modelThumb->setUserInteractionEnabled(false);
    modelLabel->setUserInteractionEnabled(false);
    arrowIcon->setUserInteractionEnabled(false);
}

QSize HeaderView::sizeHint() const {
    const double s = designScale();
    return QSize(int(std::round(393 * s)), int(std::round(50 * s + 1 * s)));
}

void HeaderView::layoutSubviews() {
    const double s = designScale();
    const double w = width();
    // bottomLine: leading, trailing and bottom on the header; height 1
    const double lineHeight = 1 * s;
    bottomLine->setGeometry(QRectF(0, height() - lineHeight, w, lineHeight).toRect());
    // headerFrame: leading, trailing, top on the header; bottom on bottomLine's top (50 high)
    const double frameHeight = height() - lineHeight;
    headerFrame->setGeometry(QRectF(0, 0, w, frameHeight).toRect());

    // pickModelButton: leading 16, centred, height 40, width from its content
    const QSize labelSize = modelLabel->sizeHint();
    const double arrowSide = 14;
    const double thumbSide = 30 * s;
    const double pillHeight = 40 * s;
    const double pillWidth = 5 * s + thumbSide + 5 * s + labelSize.width() + 10 * s + arrowSide + 10 * s;
    pickModelButton->setGeometry(centredY(16 * s, pillWidth, pillHeight, frameHeight));
    modelThumb->setGeometry(centredY(5 * s, thumbSide, thumbSide, pillHeight));
    modelLabel->setGeometry(centredY(5 * s + thumbSide + 5 * s, labelSize.width(), labelSize.height(), pillHeight));
    arrowIcon->setGeometry(centredY(modelLabel->geometry().right() + 1 + 10 * s, arrowSide, arrowSide, pillHeight));

    // backButton: leading 10, centred, 40 × 40
    const double side = 40 * s;
    backButton->setGeometry(centredY(10 * s, side, side, frameHeight));
    // action, plus and delete share one place: trailing 16, centred, 40 × 40
    const QRect trailing = centredY(w - 16 * s - side, side, side, frameHeight);
    actionButton->setGeometry(trailing);
    plusButton->setGeometry(trailing);
    deleteButton->setGeometry(trailing);
    // speakerButton: 10 before actionButton's leading edge
    speakerButton->setGeometry(centredY(trailing.x() - 10 * s - side, side, side, frameHeight));

    // centerLabel: centred in the bar
    const QSize centerSize = centerLabel->sizeHint();
    centerLabel->setGeometry(QRectF((w - centerSize.width()) / 2, (frameHeight - centerSize.height()) / 2,
                                    centerSize.width(), centerSize.height()).toRect());
    // leadingLabel: 10 after backButton, ending at most 10 before the speaker (hidden or not)
    const double leadingX = backButton->geometry().x() + side + 10 * s;
    const double leadingMax = speakerButton->geometry().x() - 10 * s - leadingX;
    const QSize leadingSize = leadingLabel->sizeHint();
    leadingLabel->setGeometry(centredY(leadingX, std::min<double>(leadingSize.width(), leadingMax), leadingSize.height(), frameHeight));
}

void HeaderView::configure(HeaderType type) {
    switch (type) {
        case HeaderType::tabHome:
            pickModelButton->show();
            speakerButton->show();
            actionButton->show();
            break;
        case HeaderType::tabChat:
        case HeaderType::tabSetting:
            pickModelButton->show();
            actionButton->hide();
            break;
        case HeaderType::titleWithSpeaker:
            speakerButton->show();
            leadingLabel->show();
            actionButton->show();
            backButton->show();
            break;
        case HeaderType::centeredTitle:
            centerLabel->show();
            backButton->show();
            break;
        case HeaderType::tutorDrag:
        case HeaderType::taskDrag:
            leadingLabel->show();
            backButton->show();
            plusButton->show();
            break;
        case HeaderType::tutorEdit:
        case HeaderType::taskEdit:
            leadingLabel->show();
            deleteButton->show();
            backButton->show();
            break;
        case HeaderType::taskCreate:
            leadingLabel->show();
            backButton->show();
            break;
    }
    layoutSubviews();
}

void HeaderView::setModelAvatar(const QString& urlString) {
    const QUrl url(urlString, QUrl::StrictMode);
    if (urlString.isEmpty() || !url.isValid() || url.scheme().isEmpty()) return;
    QPointer<HeaderView> self(this);
    lookUpCachedImage(urlString, [self, urlString, url](const ImageCacheLookup& lookup) {
        if (self) showCachedOrDownloadedImage(lookup, self->modelThumb, urlString, url);
    });
}

void HeaderView::setSpeakerIcon(bool muted) {
    styleSymbolButton(speakerButton, muted ? QStringLiteral("speaker.slash") : QStringLiteral("speaker.wave.2"));
}
