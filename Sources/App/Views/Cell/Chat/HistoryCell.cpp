/*
 * Draws one conversation of the history as a card with a round thumbnail, a title and the first
 * line of the last message. The constructor builds the view tree, then ties it together with
 * constraints. configure fills the texts and then the thumbnail: a tutor conversation shows the
 * title's first character, any other one looks up its model version in the remote config and
 * fetches that version's avatar through the image cache. avatarAddress is shared by configure,
 * clearThumbnail and the cache callback, so an answer that arrives after the card was refilled or
 * reused is dropped.
 */
#include "HistoryCell.h"

#include "Services/RemoteConfigManagerImpl.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/TabHome/TabHomeViewModel.h"
#include "Widgets/Graphemes.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QUrl>

// setupViews adds the subviews that setupLayout's constraints tie to each other, so it has to run
// first.
HistoryCell::HistoryCell(QWidget* parent) : BaseTableViewCell(parent), viewModel(TabHomeViewModel::shared()) {
    setupViews();
    setupLayout();
}

void HistoryCell::setupViews() {
    // Every design size is multiplied by s; with s = 1.5 the card's 15-point corner becomes 22.5.
    const double s = designScale();
    setBackgroundColor(Qt::transparent);
    contentFrame->setBackgroundColor(AppColor::surface);
    contentFrame->setCornerRadius(15 * s);
    contentFrame->setClipsToBounds(true);
    bgThumbView->setBackgroundColor(AppColor::separator);
    bgThumbView->setCornerRadius(20 * s);
    bgThumbView->setClipsToBounds(true);
    thumbLabel->setFont(appFont(20, FontWeight::bold));
    thumbLabel->setTextColor(AppColor::titleText);
    thumbImageView->setContentMode(ui::ContentMode::aspectFill);
    nameLabel->setFont(appFont(14, FontWeight::bold));
    nameLabel->setTextColor(AppColor::titleText);
    messageLabel->setFont(appFont(13, FontWeight::regular));
    messageLabel->setTextColor(AppColor::subtitleText);

    // The label and the image both sit inside the circle; configure shows only one of the two.
    ui::addSubview(this, contentFrame);
    ui::addSubview(contentFrame, bgThumbView);
    ui::addSubview(bgThumbView, thumbLabel);
    ui::addSubview(bgThumbView, thumbImageView);
    ui::addSubview(contentFrame, labelFrameView);
    ui::addSubview(labelFrameView, nameLabel);
    ui::addSubview(labelFrameView, messageLabel);
}

void HistoryCell::setupLayout() {
    const double s = designScale();
    // card: leading, trailing and top on the row's, 64 points high (the row's height leaves
    // the gap after it)
    ui::layout(contentFrame).horizontalEdges().equalTo(this);
    ui::layout(contentFrame).top().equalTo(this);
    ui::layout(contentFrame).height().equalTo(64);
    // thumbnail circle: 8 inside the card, centred vertically, 40 × 40
    ui::layout(bgThumbView).leading().equalTo(contentFrame).leading().offset(8 * s);
    ui::layout(bgThumbView).centerY().equalTo(contentFrame);
    ui::layout(bgThumbView).size().equalTo(QSizeF(40 * s, 40 * s));
    ui::layout(thumbLabel).center().equalTo(bgThumbView);
    ui::layout(thumbImageView).center().equalTo(bgThumbView);
    ui::layout(thumbImageView).size().equalTo(QSizeF(40 * s, 40 * s));
    // texts: 15 after the circle, 8 inside the card's trailing edge, centred on the circle
    ui::layout(labelFrameView).leading().equalTo(bgThumbView).trailing().offset(15 * s);
    ui::layout(labelFrameView).trailing().equalTo(contentFrame).trailing().offset(-8 * s);
    ui::layout(labelFrameView).centerY().equalTo(bgThumbView);
    ui::layout(nameLabel).horizontalEdges().equalTo(labelFrameView);
    ui::layout(nameLabel).top().equalTo(labelFrameView);
    // The frame's top and bottom are pinned to the two labels, so its height is theirs plus 3, and
    // centring the frame on the circle centres the pair of lines.
    ui::layout(messageLabel).top().equalTo(nameLabel).bottom().offset(3 * s);
    ui::layout(messageLabel).horizontalEdges().equalTo(labelFrameView);
    ui::layout(messageLabel).bottom().equalTo(labelFrameView);
}

void HistoryCell::prepareForReuse() {
    BaseTableViewCell::prepareForReuse();
    // Drops the earlier conversation's avatar and any pending cache answer for it before the row
    // is shown again.
    clearThumbnail();
}

void HistoryCell::clearThumbnail() {
    // Clearing the address makes a callback still on its way fail the comparison in showAvatar and
    // return.
    avatarAddress.clear();
    thumbImageView->cancelLoad();
    thumbImageView->clear();
    thumbLabel->setText(QString());
}

void HistoryCell::configure(const ChatModel& chat, bool isLast) {
    Q_UNUSED(isLast);  // the gap after the card is the row's height
    const QString title = QString::fromStdString(chat.title);
    // One line each: a multi-line last message shows its first line.
    const QString last = chat.messageList.empty() ? QString() : QString::fromStdString(chat.messageList.last()->content);
    // section keeps the text before the first newline: "Hi\nthere" shows "Hi"; text without a
    // newline is kept whole.
    messageLabel->setText(last.section(QLatin1Char('\n'), 0, 0));
    nameLabel->setText(title);

    // Cleared before either branch, so neither the old letter nor the old picture survives a
    // refill.
    clearThumbnail();
    if (!chat.tutorID.empty()) {
        // The letter comes from ui::graphemes::prefix with a count of 1; an empty title gives an
        // empty circle.
        thumbLabel->setText(ui::graphemes::prefix(title, 1));
        thumbLabel->show();
        thumbImageView->hide();
        return;
    }
    thumbLabel->hide();
    thumbImageView->show();
    // Only the first version whose id matches is used; with no match the image view stays shown
    // but empty.
    for (const ModelVersionModel& version : viewModel->remoteManager.modelConfigPublisher.value().versions) {
        if (version.id != chat.modelID) continue;
        showAvatar(QString::fromStdString(version.avatar));
        return;
    }
}

void HistoryCell::showAvatar(const QString& address) {
    // A StrictMode parse: an invalid address, or one canOpenURLString refuses, leaves the
    // thumbnail blank.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !canOpenURLString(address)) return;
    // Recorded before the lookup starts, so the callback has something to compare its own address
    // with.
    avatarAddress = address;
    // The cache answers later; by then this card may show another conversation.
    lookUpCachedImage(address, this, [this, address, url](const ImageCacheLookup& lookup) {
        // A mismatch means the card was cleared or refilled meanwhile; the answer is ignored.
        if (avatarAddress != address) return;
        // The lookup's result goes on with the address and the URL parsed above.
        showCachedOrDownloadedImage(lookup, thumbImageView, address, url);
    });
}
