/*
 * Builds a single header bar that holds every control any screen needs and lets each screen reveal
 * its own subset. setupViews styles all the controls and hides them. setupLayout nests them in a
 * 50-high frame over a 1-high line and fixes their places. configure then shows the controls of
 * one HeaderType. The model pill is a button holding a round thumbnail, the two-size name and a
 * chevron, and its width comes from that content. setModelAvatar fills the thumbnail through the
 * image cache helpers, and setSpeakerIcon swaps the speaker symbol.
 */
#include "HeaderView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "ViewHelpers.h"
#include "Widgets/Layout/ConstraintLayout.h"

namespace {

void styleSymbolButton(ui::Button* button, const QString& symbol) {
    button->setSymbol(symbol, 20, ui::SymbolWeight::medium);
    button->setTintColor(AppColor::primaryText);
    button->setCornerRadius(0);
    button->setBackgroundColor(Qt::transparent);
}

}  // namespace

HeaderView::HeaderView(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
}

void HeaderView::setupViews() {
    const double s = designScale();
    // What the icon-only controls are called, for screen readers and for finding them by name.
    pickModelButton->setAccessibleName(QStringLiteral("Choose model"));
    speakerButton->setAccessibleName(QStringLiteral("Read aloud"));
    actionButton->setAccessibleName(QStringLiteral("More"));
    backButton->setAccessibleName(QStringLiteral("Back"));
    plusButton->setAccessibleName(QStringLiteral("Add"));
    deleteButton->setAccessibleName(QStringLiteral("Delete"));
    // A radius of 20 on the 40-high pill and of 15 on the 30-square thumbnail gives the pill fully
    // round ends and makes the picture a circle.
    pickModelButton->setCornerRadius(20 * s);
    pickModelButton->setClipsToBounds(true);
    pickModelButton->setBackgroundColor(AppColor::surface);

    modelThumb->setCornerRadius(15 * s);
    modelThumb->setClipsToBounds(true);
    modelThumb->setContentMode(ui::ContentMode::aspectFill);
    // The placeholder is shown until setModelAvatar supplies a picture.
    modelThumb->setPlaceholderImageNamed(QStringLiteral("placeholder_model"));

    ui::AttributedString name;
    ui::TextAttributes first;
    first.font = appFont(24, FontWeight::regular);
    first.color = AppColor::primaryText;
    ui::TextAttributes rest;
    rest.font = appFont(16, FontWeight::regular);
    rest.color = AppColor::primaryText;
    // The name is drawn with a 24-point first letter and the rest at 16 points, both regular.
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

    // Everything starts hidden because configure only shows controls; the action button is the
    // only one it ever hides. A second call with another kind therefore adds to what the first
    // call showed.
    for (QWidget* control : std::initializer_list<QWidget*>{pickModelButton, speakerButton, actionButton, backButton,
                                                            plusButton, deleteButton, leadingLabel, centerLabel})
        control->hide();
}

void HeaderView::setupLayout() {
    ui::addSubview(this, headerFrame);
    ui::addSubview(this, bottomLine);
    // The thumbnail, name and chevron live inside the pill and take no input, so a click anywhere
    // on the pill reaches the button.
    ui::addSubview(pickModelButton, modelThumb);
    ui::addSubview(pickModelButton, modelLabel);
    ui::addSubview(pickModelButton, arrowIcon);
    for (QWidget* control : std::initializer_list<QWidget*>{pickModelButton, centerLabel, leadingLabel, speakerButton,
                                                            actionButton, backButton, plusButton, deleteButton})
        ui::addSubview(headerFrame, control);
    modelThumb->setUserInteractionEnabled(false);
    modelLabel->setUserInteractionEnabled(false);
    arrowIcon->setUserInteractionEnabled(false);

    const double s = designScale();
    using ui::layout;
    // headerFrame: leading, trailing and top on the header; bottom on bottomLine's top; 50 high
    layout(headerFrame).horizontalEdges().top().equalTo(this);
    // The 50-high frame plus the 1-high line make up the 51 design points that sizeHint reports.
    layout(headerFrame).bottom().equalTo(bottomLine).top();
    layout(headerFrame).height().equalTo(50 * s);
    // bottomLine: leading, trailing and bottom on the header; 1 high
    layout(bottomLine).horizontalEdges().bottom().equalTo(this);
    layout(bottomLine).height().equalTo(1 * s);
    // pickModelButton: leading 16, centred, 40 high, as wide as its content
    layout(pickModelButton).leading().equalTo(headerFrame).offset(16 * s);
    layout(pickModelButton).centerY().equalTo(headerFrame);
    layout(pickModelButton).height().equalTo(40 * s);
    // modelThumb: leading 5 inside the pill, centred, 30 x 30
    layout(modelThumb).leading().equalTo(pickModelButton).offset(5 * s);
    layout(modelThumb).centerY().equalTo(pickModelButton);
    layout(modelThumb).size().equalTo(QSizeF(30 * s, 30 * s));
    // modelLabel: 5 after the thumbnail, centred
    layout(modelLabel).leading().equalTo(modelThumb).trailing().offset(5 * s);
    layout(modelLabel).centerY().equalTo(pickModelButton);
    // arrowIcon: 10 after the name, 10 inside the pill's trailing edge, centred, its symbol's size
    layout(arrowIcon).leading().equalTo(modelLabel).trailing().offset(10 * s);
    layout(arrowIcon).trailing().equalTo(pickModelButton).offset(-10 * s);
    layout(arrowIcon).centerY().equalTo(pickModelButton);
    // backButton: leading 10, centred, 40 x 40
    layout(backButton).leading().equalTo(headerFrame).offset(10 * s);
    layout(backButton).centerY().equalTo(headerFrame);
    layout(backButton).size().equalTo(QSizeF(40 * s, 40 * s));
    // actionButton, plusButton, deleteButton: one place, trailing 16, centred, 40 x 40
    for (QWidget* button : std::initializer_list<QWidget*>{actionButton, plusButton, deleteButton}) {
        layout(button).trailing().equalTo(headerFrame).offset(-16 * s);
        layout(button).centerY().equalTo(headerFrame);
        layout(button).size().equalTo(QSizeF(40 * s, 40 * s));
    }
    // speakerButton: 10 before actionButton's leading edge, centred, 40 x 40
    layout(speakerButton).trailing().equalTo(actionButton).leading().offset(-10 * s);
    layout(speakerButton).centerY().equalTo(headerFrame);
    layout(speakerButton).size().equalTo(QSizeF(40 * s, 40 * s));
    // centerLabel: centred in the bar
    layout(centerLabel).center().equalTo(headerFrame);
    // leadingLabel: 10 after backButton, centred, ending at most 10 before the speaker (shown or not)
    layout(leadingLabel).leading().equalTo(backButton).trailing().offset(10 * s);
    layout(leadingLabel).centerY().equalTo(headerFrame);
    // The hidden speaker still has a place, so it caps the title too. At s = 1 the title starts at
    // 60 and may end at 277, making it at most 217 wide.
    layout(leadingLabel).trailing().lessThanOrEqualTo(speakerButton).leading().offset(-10 * s);
}

QSize HeaderView::sizeHint() const {
    const double s = designScale();
    // At s = 1.1 the height is 51 × 1.1 = 56.1, rounded to 56, over a width of 432.
    return QSize(int(std::round(393 * s)), int(std::round(50 * s + 1 * s)));
}

void HeaderView::configure(HeaderType type) {
    switch (type) {
        // tabHome is the only kind that shows the pill, the speaker and the action button
        // together.
        case HeaderType::tabHome:
            pickModelButton->show();
            speakerButton->show();
            actionButton->show();
            break;
        case HeaderType::tabChat:
        // Hiding the action button leaves the speaker untouched, so the speaker stays hidden
        // unless an earlier call showed it.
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
}

void HeaderView::setModelAvatar(const QString& urlString) {
    // StrictMode rejects loosely written addresses. Together with the empty and scheme checks,
    // this means a bare name such as avatar.png returns here without touching the thumbnail.
    const QUrl url(urlString, QUrl::StrictMode);
    if (urlString.isEmpty() || !url.isValid() || url.scheme().isEmpty()) return;
    // The callback receives the cache result along with by-value copies of the text and the parsed
    // address, and passes them to showCachedOrDownloadedImage to fill modelThumb.
    lookUpCachedImage(urlString, this, [this, urlString, url](const ImageCacheLookup& lookup) {
        showCachedOrDownloadedImage(lookup, modelThumb, urlString, url);
    });
}

void HeaderView::setSpeakerIcon(bool muted) {
    // Restyles the whole speaker button, with the muted flag choosing between the slashed symbol
    // and the wave symbol.
    styleSymbolButton(speakerButton, muted ? QStringLiteral("speaker.slash") : QStringLiteral("speaker.wave.2"));
}
