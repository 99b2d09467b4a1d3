#pragma once

#include "HomeSectionSupport.h"

#include "Models/ChatModel.h"
#include "Reactive/Rx.h"
#include "Widgets/CollectionView.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ChatViewModel;
class TabHomeViewModel;

// "Recently": a two-column grid of the 4 most recently used tasks (placeholders fill the rest),
// and below it a sideways strip of the 5 newest conversations without a tutor (placeholders
// fill the rest). It follows the usage history and the chat list; the home screen gives it its
// height and hears taps through the two actions.
class RecentlySection : public ui::View, public ui::CollectionViewDataSource {
    Q_OBJECT
public:
    static constexpr int taskSlots = 4;
    static constexpr int chatSlots = 5;
    static inline const QString taskPlaceholder = QStringLiteral("Your recent\ntask will\ndisplay here");

    explicit RecentlySection(QWidget* parent = nullptr);
    RecentlySection(std::shared_ptr<TabHomeViewModel> viewModel, std::shared_ptr<ChatViewModel> chatViewModel,
                    QWidget* parent = nullptr);

    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::CollectionView> tasksCollectionView{this};
    ui::Lazy<ui::CollectionView> chatsCollectionView{this};
    ui::Lazy<ui::ImageView> iconNextImageView{this};
    rx::DisposeBag disposeBag;
    std::shared_ptr<TabHomeViewModel> viewModel;
    std::shared_ptr<ChatViewModel> chatViewModel;

    std::function<void(const std::string& chatId)> selectChatAction;
    homesection::SelectTaskAction selectTaskAction;

    std::vector<TaskModel> listTask;
    std::vector<ChatPtr> listChat;

    // ui::CollectionViewDataSource
    int numberOfItems(ui::CollectionView& collection, int section) override;
    ui::CollectionViewCell* cellForItem(ui::CollectionView& collection, const ui::IndexPath& indexPath) override;
    void didSelectItem(ui::CollectionView& collection, const ui::IndexPath& indexPath) override;

private:
    void setupViews();
    void setupLayout();
    void setupRx();
};
