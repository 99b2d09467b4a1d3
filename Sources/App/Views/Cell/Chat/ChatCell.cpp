#include "ChatCell.h"

#include "Views/Components/PhotoCache.h"

#include "ChatScreenState.h"
#include "Foundation/Log.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/Base64Image.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/Components/WideWindow.h"

namespace {

constexpr double pictureSide = 315;  // the assistant picture's height, in points
constexpr double userPhotoRowMargin = 78;  // a user photo is at most the row width less this
constexpr double textTrailingInset = 8;    // the assistant text's inset from its bubble's end
constexpr double speakingInset = 8;        // the speaking indicator's inset from the bubble's corner
constexpr double speakingSide = 15;        // the speaking indicator's width and height
constexpr double speakingGap = 6;          // between the text and the speaking indicator

// Picture views take their size from constraints only, never from the picture they hold.
void ignoreIntrinsicSize(QWidget* view) {
    for (auto axis : {Qt::Horizontal, Qt::Vertical}) {
        ui::setContentHuggingPriority(view, axis, 1);
        ui::setContentCompressionResistancePriority(view, axis, 1);
    }
}

}  // namespace

ChatCell::ChatCell(QWidget* parent) : BaseTableViewCell(parent) {
    setupViews();
    setupLayout();
}

void ChatCell::setupViews() {
    const double s = designScale();
    for (ui::View* bubble : {assistantView.get(), userView.get()}) {
        bubble->setBackgroundColor(AppColor::surface);
        bubble->setCornerRadius(15);
        bubble->setClipsToBounds(true);
    }
    for (ui::Label* label : {assistantTextMessageLabel.get(), userTextMessageLabel.get()}) {
        label->setTextColor(AppColor::primaryText);
        label->setFont(appFont(15, FontWeight::regular));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setNumberOfLines(0);
    }
    assistantImageMessageImageView->setCornerRadius(7 * s);
    assistantImageMessageImageView->setClipsToBounds(true);
    assistantImageMessageImageView->setContentMode(ui::ContentMode::aspectFill);
    assistantImageMessageImageView->setPlaceholderImageNamed(QStringLiteral("placeholder_picture"));
    userImageMessageImageView->setCornerRadius(10);
    userImageMessageImageView->setClipsToBounds(true);
    userImageMessageImageView->setContentMode(ui::ContentMode::aspectFill);
    userImageMessageImageView->setPlaceholderImageNamed(QStringLiteral("placeholder_picture"));

    loadingSpeechView = new ui::ActivityIndicator(ui::ActivityIndicatorType::levelBars, this);
    loadingSpeechView->setColor(AppColor::secondaryText);
    loadingSpeechView->setAccessibleName(QStringLiteral("Reading aloud"));
    assistantImageMessageImageView->setAccessibleName(QStringLiteral("Picture"));
    userImageMessageImageView->setAccessibleName(QStringLiteral("Photo"));
}

void ChatCell::setupLayout() {
    const double s = designScale();
    ui::addSubview(this, assistantView);
    ui::addSubview(this, userView);
    ui::addSubview(this, loadingSpeechView);
    ui::addSubview(assistantView, assistantTextMessageLabel);
    ui::addSubview(assistantView, assistantImageMessageImageView);
    ui::addSubview(userView, userTextMessageLabel);
    ui::addSubview(userView, userImageMessageImageView);
    ignoreIntrinsicSize(assistantImageMessageImageView);
    ignoreIntrinsicSize(userImageMessageImageView);

    // assistant bubble: leading +16; top and bottom inset 10; trailing −62 with a picture, ≤ −62 without
    ui::layout(assistantView).leading().equalTo(this).leading().offset(16);
    ui::layout(assistantView).verticalEdges().equalTo(this).inset(10);
    assistantTrailingWithImageConstraint = ui::layout(assistantView).trailing().equalTo(this).trailing().offset(-62 * s);
    assistantTrailingWithImageConstraint.setPriority(ui::LayoutPriority::defaultHigh);
    assistantTrailingWithImageConstraint.deactivate();
    assistantMaximumWidthWithImageConstraint =
        ui::layout(assistantView).width().lessThanOrEqualTo(widewindow::maximumColumnWidth * s);
    assistantMaximumWidthWithImageConstraint.deactivate();
    assistantTrailingWithoutImageConstraints =
        ui::layout(assistantView).trailing().lessThanOrEqualTo(this).trailing().offset(-62 * s);
    // assistant label: leading, top, trailing inset 8 (trailing clear of the speaking indicator
    // while it shows)
    ui::layout(assistantTextMessageLabel).leading().top().equalTo(assistantView).inset(8);
    assistantTextTrailingConstraint =
        ui::layout(assistantTextMessageLabel).trailing().equalTo(assistantView).trailing().offset(-textTrailingInset);
    // assistant picture: inside the bubble's 8-point insets, bottom −8, 10 below the text
    ui::layout(assistantImageMessageImageView).horizontalEdges().equalTo(assistantView).inset(8);
    ui::layout(assistantImageMessageImageView).bottom().equalTo(assistantView).bottom().offset(-8);
    assistantImageTopConstraint =
        ui::layout(assistantImageMessageImageView).top().equalTo(assistantTextMessageLabel).bottom();
    assistantImageHeightConstraint = ui::layout(assistantImageMessageImageView).height().equalTo(0);

    // user bubble: trailing −16; top and bottom inset 10; leading +62 with a photo, ≥ +62 without
    ui::layout(userView).trailing().equalTo(this).trailing().offset(-16);
    ui::layout(userView).verticalEdges().equalTo(this).inset(10);
    userLeadingWithImageConstraint = ui::layout(userView).leading().equalTo(this).leading().offset(62 * s);
    userLeadingWithImageConstraint.deactivate();
    userLeadingWithoutImageConstraints = ui::layout(userView).leading().greaterThanOrEqualTo(this).leading().offset(62 * s);
    // user photo: leading ≥ +8; trailing and top inset 8; its own width up to the row less 78
    ui::layout(userImageMessageImageView).leading().greaterThanOrEqualTo(userView).leading().offset(8);
    ui::layout(userImageMessageImageView).trailing().top().equalTo(userView).inset(8);
    ui::layout(userImageMessageImageView).width().lessThanOrEqualTo(this).width().offset(-userPhotoRowMargin);
    userImageWidthConstraint = ui::layout(userImageMessageImageView).width().equalTo(0);
    userImageWidthConstraint.setPriority(ui::LayoutPriority::defaultHigh);
    userImageWidthConstraint.deactivate();
    userImageMaxWidthConstraint = ui::layout(userImageMessageImageView).width().lessThanOrEqualTo(0);
    userImageMaxWidthConstraint.deactivate();
    userImageZeroConstraints = ui::layout(userImageMessageImageView).size().equalTo(QSizeF(0, 0));
    // user label: leading, trailing, bottom inset 8; below the photo
    ui::layout(userTextMessageLabel).leading().trailing().bottom().equalTo(userView).inset(8);
    userLabelTopConstraint = ui::layout(userTextMessageLabel).top().equalTo(userImageMessageImageView).bottom();

    // speaking indicator: on the assistant bubble's bottom trailing corner, inset 8; 15 × 15
    ui::layout(loadingSpeechView).bottom().trailing().equalTo(assistantView).inset(speakingInset * s);
    ui::layout(loadingSpeechView).size().equalTo(QSizeF(speakingSide * s, speakingSide * s));
}

void ChatCell::configure(const MessageModel& message) {
    messageModel = message;
    const bool assistantSide = message.role == "system" || message.role == "assistant";
    const bool speaking = assistantSide && message.id == ChatScreenState::speakingMessageId;
    if (speaking) loadingSpeechView->startAnimating();
    else loadingSpeechView->stopAnimating();
    // The indicator sits at the end of the last line: the text keeps out of its column.
    const double s = designScale();
    assistantTextTrailingConstraint.setConstant(speaking ? -(speakingInset + speakingSide + speakingGap) * s
                                                         : -textTrailingInset);

    const QString content = QString::fromStdString(message.content);
    const bool hasImage = message.image.hasText();
    if (assistantSide) {
        // An assistant picture is an address (short, held with the message).
        const std::optional<std::string> text = hasImage ? message.image.text() : std::nullopt;
        const QString image = text ? QString::fromStdString(*text) : QString();
        showUserContent(QString(), MessageImage());
        if (hasImage) showAssistantContent(QStringLiteral("Here is your image with prompt:\n") + content, image);
        else if (canOpenURLString(content)) showAssistantContent(QStringLiteral("Here is your image"), content);
        else showAssistantContent(content, QString());
    } else {
        showAssistantContent(QString(), QString());
        showUserContent(content, message.image);
    }
}

void ChatCell::showAssistantContent(const QString& text, const QString& imageURL) {
    const double s = designScale();
    assistantView->setVisible(!text.isEmpty() || !imageURL.isEmpty());
    assistantTextMessageLabel->setText(text);
    const bool hasPicture = !imageURL.isEmpty();
    // Text and picture are kept 10 apart, so the picture never covers the text's last line.
    assistantImageTopConstraint.setConstant(hasPicture && !text.isEmpty() ? 10 * s : 0);
    assistantImageHeightConstraint.setConstant(hasPicture ? pictureSide : 0);
    if (!hasPicture) {
        assistantTrailingWithImageConstraint.deactivate();
        assistantMaximumWidthWithImageConstraint.deactivate();
        assistantTrailingWithoutImageConstraints.activate();
        assistantImageMessageImageView->cancelLoad();
        assistantImageMessageImageView->clear();
        assistantImageURL.clear();
        return;
    }
    assistantTrailingWithoutImageConstraints.deactivate();
    assistantTrailingWithImageConstraint.activate();
    assistantMaximumWidthWithImageConstraint.activate();
    loadAssistantPicture(imageURL);
}

void ChatCell::loadAssistantPicture(const QString& urlText) {
    auto* view = assistantImageMessageImageView.get();
    // A reload of the same row keeps the picture that is already there (or on its way).
    if (urlText == assistantImageURL && (view->hasImage() || view->isLoading())) return;
    view->cancelLoad();
    view->clear();
    assistantImageURL = urlText;
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return;
    lookUpCachedImage(urlText, this, [this, urlText, url](const ImageCacheLookup& lookup) {
        // The cell may show another message by the time the cache answers.
        if (assistantImageURL != urlText) return;
        showCachedOrDownloadedImage(lookup, assistantImageMessageImageView, urlText, url);
    });
}

void ChatCell::showUserContent(const QString& text, const MessageImage& image) {
    const double s = designScale();
    userView->setVisible(!text.isEmpty() || image.hasText());
    userTextMessageLabel->setText(text);
    // Every table reload configures the visible rows again: look a photo up only when it changed.
    const std::string key = image.hasText() ? image.key() + "@" + std::to_string(maxPhotoWidth) : std::string();
    if (key != shownPhotoKey) {
        shownPhotoKey = key;
        shownPhoto = key.empty() ? std::nullopt : PhotoCache::shared().picture(image, maxPhotoWidth);
    }
    const std::optional<QImage>& photo = shownPhoto;
    // The photo sits 10 above the text (none when either is missing).
    userLabelTopConstraint.setConstant(photo && !text.isEmpty() ? 10 * s : 0);
    if (!photo) {
        userLeadingWithImageConstraint.deactivate();
        userLeadingWithoutImageConstraints.activate();
        userImageMessageImageView->clear();
        userImageWidthConstraint.deactivate();
        userImageMaxWidthConstraint.deactivate();
        if (!userImageAspectConstraint.isNull()) userImageAspectConstraint.deactivate();
        userImageZeroConstraints.activate();
        return;
    }
    oxulog::line("===> content frame size 2: (" + std::to_string(width()) + ", " + std::to_string(height()) + ")");
    userLeadingWithoutImageConstraints.deactivate();
    userLeadingWithImageConstraint.activate();
    userImageMessageImageView->setImage(*photo);
    // Width: the photo's own width in points, but at most the row width less 78 (and what fits
    // in the bubble); height keeps the photo's aspect.
    userImageZeroConstraints.deactivate();
    userImageWidthConstraint.setConstant(photo->width());
    userImageWidthConstraint.activate();
    userImageMaxWidthConstraint.setConstant(photo->width());
    userImageMaxWidthConstraint.activate();
    if (!userImageAspectConstraint.isNull()) userImageAspectConstraint.deactivate();
    userImageAspectConstraint = ui::layout(userImageMessageImageView)
                                    .height()
                                    .equalTo(userImageMessageImageView)
                                    .width()
                                    .multipliedBy(double(photo->height()) / double(photo->width()));
}

void ChatCell::prepareForReuse() {
    BaseTableViewCell::prepareForReuse();
    assistantImageMessageImageView->cancelLoad();
    assistantImageMessageImageView->clear();
    assistantImageURL.clear();
    userImageMessageImageView->clear();
    shownPhotoKey.clear();
    shownPhoto.reset();
    loadingSpeechView->stopAnimating();
}

int ChatCell::heightForWidth(int width) const {
    return ui::layoutFittingSize(const_cast<ChatCell*>(this), width).height();
}
