/*
 * Draws a conversation of the "Recently" strip: its model's avatar, its title and its last
 * message, or, through configureEmpty, a placeholder title with a picture. configure and
 * configureEmpty both clear the thumbnail first; showAvatar records the address it waits for in
 * avatarAddress, and the image cache callback drops its answer when the cell has been refilled
 * since.
 */
#include "HomeChatCell.h"

#include "Services/RemoteConfigManagerImpl.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/TabHome/TabHomeViewModel.h"

#include "Widgets/Layout/ConstraintLayout.h"

HomeChatCell::HomeChatCell(QWidget* parent) : ui::CollectionViewCell(parent), viewModel(TabHomeViewModel::shared()) {
    setupViews();
    setupLayout();
}

void HomeChatCell::setupViews() {
    const double s = designScale();
    // The card is rounded at 10 and clips its content, which also cuts off a long message at the
    // card's edge.
    setBackgroundColor(AppColor::cellBackground);
    setCornerRadius(10 * s);
    setClipsToBounds(true);
    chatThumbImageView->setBackgroundColor(AppColor::separator);
    chatThumbImageView->setCornerRadius(16 * s);
    chatThumbImageView->setClipsToBounds(true);
    // aspectFit keeps the whole avatar inside the 32-point circle instead of cropping it.
    chatThumbImageView->setContentMode(ui::ContentMode::aspectFit);
    chatName->setTextColor(AppColor::titleText);
    chatName->setFont(appFont(14, FontWeight::bold));
    chatName->setNumberOfLines(3);
    chatMessage->setTextColor(AppColor::subtitleText);
    chatMessage->setFont(appFont(13, FontWeight::regular));
    chatMessage->setNumberOfLines(3);
    // Top alignment keeps a short message just under the title row instead of centred in the
    // label.
    chatMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    chatMessageEmptyImageView->setImageNamed(QStringLiteral("image_message_empty"));
    chatMessageEmptyImageView->setContentMode(ui::ContentMode::aspectFill);
    chatMessageEmptyImageView->setClipsToBounds(true);

    ui::addSubview(this, topView);
    ui::addSubview(this, chatMessage);
    // Added after the message, so the empty picture lies above it; the two share the same area.
    ui::addSubview(this, chatMessageEmptyImageView);
    ui::addSubview(topView, chatName);
    ui::addSubview(topView, chatThumbImageView);
}

void HomeChatCell::setupLayout() {
    const double s = designScale();
    // row: top, leading and trailing 10 in, 60 high
    ui::layout(topView).top().equalTo(this).offset(10 * s);
    ui::layout(topView).horizontalEdges().equalTo(this).inset(10 * s);
    ui::layout(topView).height().equalTo(60 * s);
    // thumbnail: on the row's leading edge, centred, 32 × 32
    ui::layout(chatThumbImageView).leading().equalTo(topView);
    ui::layout(chatThumbImageView).centerY().equalTo(topView);
    ui::layout(chatThumbImageView).size().equalTo(QSizeF(32 * s, 32 * s));
    // title: 5 after the thumbnail, to the row's end, centred
    ui::layout(chatName).leading().equalTo(chatThumbImageView).trailing().offset(5 * s);
    ui::layout(chatName).trailing().equalTo(topView);
    ui::layout(chatName).centerY().equalTo(topView);
    // last message: 10 in at the sides, 5 points below the row
    ui::layout(chatMessage).horizontalEdges().equalTo(this).inset(10 * s);
    // The message has no bottom constraint, so its height comes from its text, up to the 3 lines
    // set above.
    ui::layout(chatMessage).top().equalTo(topView).bottom().offset(5);
    // empty-message picture: over the message area, down to 10 above the bottom
    ui::layout(chatMessageEmptyImageView).horizontalEdges().equalTo(this).inset(10 * s);
    ui::layout(chatMessageEmptyImageView).top().equalTo(topView).bottom().offset(5);
    // With the section's 136-point item at s = 1, the row ends at 10 + 60 = 70, so the picture
    // spans 75 to 126: 51 points high.
    ui::layout(chatMessageEmptyImageView).bottom().equalTo(this).offset(-10 * s);
}

void HomeChatCell::clearThumbnail() {
    // Clearing the address turns any callback still in flight into a no-op.
    avatarAddress.clear();
    chatThumbImageView->cancelLoad();
    chatThumbImageView->clear();
}

void HomeChatCell::configure(const ChatModel& chat) {
    chatName->setText(QString::fromStdString(chat.title));
    clearThumbnail();
    // A tutor conversation keeps the separator-coloured circle with no picture.
    if (chat.tutorID.empty()) showAvatar(chat.modelID);
    // configureEmpty hides the message; a reused cell must show it again.
    chatMessage->setHidden(false);
    chatMessage->setText(chat.messageList.empty() ? QString()
                                                  : QString::fromStdString(chat.messageList.last()->content));
    // The empty picture is shown only when the conversation has no message.
    chatMessageEmptyImageView->setHidden(!chat.messageList.empty());
}

void HomeChatCell::showAvatar(const std::string& modelID) {
    // Reads the config's current value; a later change does not refill this cell.
    const auto& versions = viewModel->remoteManager.modelConfigPublisher.value().versions;
    const auto found = std::find_if(versions.begin(), versions.end(), [&](const auto& v) { return v.id == modelID; });
    if (found == versions.end()) return;
    const QString key = QString::fromStdString(found->avatar);
    // Only canOpenURLString is checked here; an address it refuses leaves the circle blank.
    if (!canOpenURLString(key)) return;
    avatarAddress = key;
    // The cache answers later, possibly after the cell shows another conversation.
    lookUpCachedImage(key, this, [this, key](const ImageCacheLookup& lookup) {
        // The cell may have been filled with another conversation meanwhile.
        if (avatarAddress != key) return;
        showCachedOrDownloadedImage(lookup, chatThumbImageView, key, QUrl(key));
    });
}

void HomeChatCell::configureEmpty() {
    // The title label's newline makes the placeholder two lines; the circle stays empty.
    chatName->setText(QStringLiteral("Your recent chat\nwill display here"));
    chatMessageEmptyImageView->setHidden(false);
    clearThumbnail();
    // Placeholder state: message hidden, empty picture shown.
    chatMessage->setHidden(true);
}
