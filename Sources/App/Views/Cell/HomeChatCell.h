#pragma once

#include "Models/ChatModel.h"

#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/TableViewCell.h"
#include "Widgets/View.h"

#include <memory>

class TabHomeViewModel;

// A recent conversation of the "Recently" strip: its model's avatar, title and last message, or
// a placeholder. Every fill first cancels the thumbnail's load and clears it, so a late download
// never lands in another conversation's cell.
class HomeChatCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit HomeChatCell(QWidget* parent = nullptr);

    ui::Lazy<ui::View> topView{this};
    ui::Lazy<ui::ImageView> chatThumbImageView{topView.get()};
    ui::Lazy<ui::Label> chatName{topView.get()};
    ui::Lazy<ui::Label> chatMessage{this};
    ui::Lazy<ui::ImageView> chatMessageEmptyImageView{this};
    std::shared_ptr<TabHomeViewModel> viewModel;

    void configure(const ChatModel& chat);
    void configureEmpty();

private:
    void setupViews();
    void setupLayout();
    void clearThumbnail();
    void showAvatar(const std::string& modelID);

    // The avatar address the thumbnail should show, to drop cache answers for an earlier fill.
    QString avatarAddress;
};
