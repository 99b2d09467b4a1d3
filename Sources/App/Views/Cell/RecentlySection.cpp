/*
 * Shows the "Recently" section: a vertical two-column grid of recent tasks above a sideways strip
 * of recent conversations, with a title and an arrow over the strip's end. The section is the data
 * source of both collections and tells them apart by comparing the collection's address with
 * tasksCollectionView; anything else is treated as the strip. Two subscriptions refresh listTask
 * from the usage history and listChat from the conversation list, each reloading only its own
 * collection. Taps on tasks go through homesection::tapTask to selectTaskAction; taps on a
 * conversation hand its id to selectChatAction.
 */
#include "RecentlySection.h"

#include "HomeChatCell.h"
#include "HomeTaskCell.h"

#include "Services/ModelManagerImpl.h"
#include "Views/Chat/ChatViewModel.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/WideWindow.h"
#include "Views/TabHome/TabHomeViewModel.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Widgets/Layout/ConstraintLayout.h"

// Delegates with the shared home and chat view models.
RecentlySection::RecentlySection(QWidget* parent)
    : RecentlySection(TabHomeViewModel::shared(), ChatViewModel::shared(), parent) {}

RecentlySection::RecentlySection(std::shared_ptr<TabHomeViewModel> viewModel, std::shared_ptr<ChatViewModel> chatViewModel,
                                 QWidget* parent)
    : ui::View(parent), viewModel(std::move(viewModel)), chatViewModel(std::move(chatViewModel)) {
    setupViews();
    setupLayout();
    setupRx();
}

void RecentlySection::setupViews() {
    const double s = designScale();
    setClipsToBounds(true);
    homesection::styleTitle(titleLabel, QStringLiteral("Recently"));

    ui::FlowLayout tasks;
    tasks.direction = ui::ScrollDirection::vertical;
    // Item width comes from the screen: two columns minus the insets and the gap.
    tasks.itemSize = QSizeF(homesection::twoColumnItemWidth(), 80 * s);
    tasks.minimumLineSpacing = 10;
    tasks.minimumInteritemSpacing = 10;
    tasks.sectionInset = QMarginsF(16 * s, 0, 16 * s, 0);
    homesection::setupCollection(tasksCollectionView, tasks, this);
    // Applied to the task grid only; the strip's items keep their fixed width.
    widewindow::keepTwoColumns(tasksCollectionView);
    tasksCollectionView->registerCell<HomeTaskCell>();

    ui::FlowLayout chats;
    chats.direction = ui::ScrollDirection::horizontal;
    // The strip is one row of cards, the row as high as the strip.
    chats.itemSize = QSizeF(175 * s, 136 * s);
    chats.minimumLineSpacing = 10;
    chats.minimumInteritemSpacing = 10;
    chats.sectionInset = QMarginsF(16 * s, 0, 16 * s, 0);
    homesection::setupCollection(chatsCollectionView, chats, this);
    chatsCollectionView->registerCell<HomeChatCell>();

    homesection::styleNextIcon(iconNextImageView);

    ui::addSubview(this, titleLabel);
    ui::addSubview(this, tasksCollectionView);
    ui::addSubview(this, chatsCollectionView);
    ui::addSubview(this, iconNextImageView);
}

void RecentlySection::setupLayout() {
    const double s = designScale();
    // title: on the top, 16 in at the sides
    ui::layout(titleLabel).top().equalTo(this);
    ui::layout(titleLabel).horizontalEdges().equalTo(this).inset(16 * s);
    // task grid: full width, 12 below the title, two rows
    ui::layout(tasksCollectionView).horizontalEdges().equalTo(this);
    ui::layout(tasksCollectionView).top().equalTo(titleLabel).bottom().offset(12 * s);
    // Two rows of 80 with 10 between them: 80 + 10 + 80 = 170 at s = 1.
    ui::layout(tasksCollectionView).height().equalTo(170 * s);
    // conversation strip: full width, 15 below the grid
    ui::layout(chatsCollectionView).horizontalEdges().equalTo(this);
    ui::layout(chatsCollectionView).top().equalTo(tasksCollectionView).bottom().offset(15 * s);
    ui::layout(chatsCollectionView).height().equalTo(136 * s);
    // arrow: over the strip's right end, 22 × 22
    ui::layout(iconNextImageView).size().equalTo(QSizeF(22 * s, 22 * s));
    ui::layout(iconNextImageView).trailing().equalTo(this).offset(-1 * s);
    // The arrow is centred on the conversation strip, not on the task grid.
    ui::layout(iconNextImageView).centerY().equalTo(chatsCollectionView);
}

void RecentlySection::setupRx() {
    viewModel->modelManager.historyTaskPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const auto&) {
            // The grid is refilled from the view model whatever value the history publishes.
            listTask = viewModel->recentTasks();
            tasksCollectionView->reloadData();
        }))
        .disposedBy(disposeBag);
    chatViewModel->modelManager.chatListPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const auto&) {
            // The strip is refilled from the chat view model; the task grid is left alone.
            listChat = chatViewModel->recentChats();
            chatsCollectionView->reloadData();
        }))
        .disposedBy(disposeBag);
}

int RecentlySection::numberOfItems(ui::CollectionView& collection, int) {
    // Both counts are fixed slot totals, so slots beyond the data show placeholders.
    return &collection == tasksCollectionView.get() ? taskSlots : chatSlots;
}

ui::CollectionViewCell* RecentlySection::cellForItem(ui::CollectionView& collection, const ui::IndexPath& indexPath) {
    // Row index shared by both branches; rows past a list's end are placeholder slots.
    const auto index = std::size_t(indexPath.row);
    if (&collection == tasksCollectionView.get()) {
        auto* cell = collection.dequeueCell<HomeTaskCell>();
        if (index < listTask.size())
            cell->showTask(QString::fromStdString(listTask[index].name), QString::fromStdString(listTask[index].avatar));
        else cell->showPlaceholder(taskPlaceholder);
        return cell;
    }
    auto* cell = collection.dequeueCell<HomeChatCell>();
    // listChat holds pointers; each slot within the list is dereferenced and filled, the others
    // get the empty card.
    if (index < listChat.size()) cell->configure(*listChat[index]);
    else cell->configureEmpty();
    return cell;
}

void RecentlySection::didSelectItem(ui::CollectionView& collection, const ui::IndexPath& indexPath) {
    if (&collection == tasksCollectionView.get()) {
        homesection::tapTask(listTask, indexPath.row, *viewModel, selectTaskAction);
        return;
    }
    // Placeholder cards have no conversation, so taps on them are ignored.
    if (indexPath.row < 0 || indexPath.row >= int(listChat.size())) return;
    const std::string chatId = listChat[std::size_t(indexPath.row)]->id;
    // The action is optional; without one the tap does nothing.
    if (selectChatAction) selectChatAction(chatId);
}
