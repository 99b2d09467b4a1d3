#pragma once

#include "Bases/BaseTableViewCell.h"
#include "Models/MessageModel.h"
#include "Widgets/ActivityIndicator.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/View.h"

#include <QImage>
#include <QString>

#include <optional>

// One stored message: an assistant bubble on the leading side or a user bubble on the trailing
// side, with its text, an optional picture and, for the assistant, a speaking indicator.
// The row sizes itself from its constraints.
class ChatCell : public BaseTableViewCell {
    Q_OBJECT
public:
    explicit ChatCell(QWidget* parent = nullptr);

    ui::Lazy<ui::View> assistantView{this};
    ui::Lazy<ui::Label> assistantTextMessageLabel{this};
    ui::Lazy<ui::ImageView> assistantImageMessageImageView{this};
    ui::Lazy<ui::View> userView{this};
    ui::Lazy<ui::Label> userTextMessageLabel{this};
    ui::Lazy<ui::ImageView> userImageMessageImageView{this};
    ui::ActivityIndicator* loadingSpeechView = nullptr;

    ui::LayoutConstraint assistantTrailingWithImageConstraint;
    // In a window much wider than a phone, a picture's bubble stops at the content column's width.
    ui::LayoutConstraint assistantMaximumWidthWithImageConstraint;
    ui::LayoutConstraint assistantTrailingWithoutImageConstraints;
    ui::LayoutConstraint userLeadingWithImageConstraint;
    ui::LayoutConstraint userLeadingWithoutImageConstraints;

    std::optional<MessageModel> messageModel;

    // Fills the cell: "assistant" and "system" messages on the assistant side, others on the
    // user side; the speaking indicator runs while the message is the one read aloud.
    void configure(const MessageModel& message);
    // Fill one side; two empty strings hide it.
    void showAssistantContent(const QString& text, const QString& imageURL);
    // The user's photo comes from the shared PhotoCache, decoded at most maxPhotoWidth wide.
    void showUserContent(const QString& text, const MessageImage& photo);

    // The widest a user photo is drawn (the table sets it from its width); 0: the photo's own.
    int maxPhotoWidth = 0;

    void prepareForReuse() override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void setupViews();
    void setupLayout();
    void loadAssistantPicture(const QString& urlText);

    ui::LayoutConstraint assistantTextTrailingConstraint;  // leaves room for the speaking indicator
    ui::LayoutConstraint assistantImageTopConstraint;
    ui::LayoutConstraint assistantImageHeightConstraint;
    ui::LayoutConstraint userLabelTopConstraint;
    ui::LayoutConstraint userImageWidthConstraint;     // the photo's own width, preferred
    ui::LayoutConstraint userImageMaxWidthConstraint;  // never wider than the photo itself
    ui::LayoutConstraint userImageAspectConstraint;    // height follows width
    ui::LayoutConstraint userImageZeroConstraints;     // 0 × 0 without a photo
    QString assistantImageURL;  // the address shown or loading in the assistant picture
    std::string shownPhotoKey;  // the user photo shown (cache key and width), and the picture
    std::optional<QImage> shownPhoto;
};
