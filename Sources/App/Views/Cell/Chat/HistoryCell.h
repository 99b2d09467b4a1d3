#pragma once

#include "Bases/BaseTableViewCell.h"
#include "Models/ChatModel.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

#include <QString>

#include <memory>

class TabHomeViewModel;

// One conversation of the history: a rounded 64-point card with a round thumbnail (the first
// character of a tutor conversation's title, otherwise the avatar of the conversation's model
// version), the title and the last message, each one plain-text line.
class HistoryCell : public BaseTableViewCell {
    Q_OBJECT
public:
    explicit HistoryCell(QWidget* parent = nullptr);

    ui::Lazy<ui::View> contentFrame{this};
    ui::Lazy<ui::View> bgThumbView{contentFrame.get()};
    ui::Lazy<ui::Label> thumbLabel{bgThumbView.get()};
    ui::Lazy<ui::ImageView> thumbImageView{bgThumbView.get()};
    ui::Lazy<ui::View> labelFrameView{contentFrame.get()};
    ui::Lazy<ui::Label> nameLabel{labelFrameView.get()};
    ui::Lazy<ui::Label> messageLabel{labelFrameView.get()};

    // Fills the card. The thumbnail is cleared first, so a reused card never keeps the picture
    // of the conversation it showed before. isLast: the group's last card (no gap after it).
    void configure(const ChatModel& chat, bool isLast);
    void prepareForReuse() override;

private:
    void setupViews();
    void setupLayout();
    void clearThumbnail();
    void showAvatar(const QString& address);

    std::shared_ptr<TabHomeViewModel> viewModel;
    // The avatar this card waits for, to drop a cache answer meant for an earlier conversation.
    QString avatarAddress;
};
