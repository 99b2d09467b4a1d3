/*
 * Screen that lists the working task list for reordering and editing. The subscription to
 * taskEditListPublisher copies each published list into taskList and reloads the table. A tapped
 * row opens TaskEditViewController on a copy of that task, and the plus button opens an empty
 * editor. A drag runs in three steps: willBeginReordering records the lifted task's id, moveRow
 * moves it in the local copy only while the list still matches, and didEndReordering publishes the
 * local list, which the subscription then reloads.
 */
#include "TaskDragViewController.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Services/ModelManagerImpl.h"
#include "TabHomeViewModel.h"
#include "TaskEditViewController.h"
#include "Views/Cell/Task/TaskDragCell.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/WideWindow.h"
#include "Views/Components/ViewHelpers.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"

TaskDragViewController::TaskDragViewController(QWidget* parent)
    : BaseViewController(parent), viewModel(TabHomeViewModel::shared()) {}

TaskDragViewController::~TaskDragViewController() { oxulog::line("========= Deinit TaskDragViewController"); }

void TaskDragViewController::setupViews() {
    BaseViewController::setupViews();
    baseHeader->configure(HeaderType::taskDrag);
    baseHeader->leadingLabel->setText(QStringLiteral("Tasks"));

    auto* table = taskTableView.get();
    table->setBackgroundColor(Qt::transparent);
    table->setShowsVerticalScrollIndicator(false);
    table->setContentInsets(8, 0);
    // The row height estimate is scaled by designScale, like the other sizes on this screen.
    table->setEstimatedRowHeight(72 * designScale());
    // With reordering enabled, the table drives willBeginReordering, moveRow and didEndReordering
    // below.
    table->setDataSource(this);
    table->setReorderEnabled(true);
    registerCell<TaskDragCell>(table);

    ui::addSubview(this, baseHeader);
    ui::addSubview(this, taskTableView);
    pinTopToTopMargin(baseHeader);
    using ui::layout;
    // table: across the view (a centred column on a wide one), from the header's bottom to the
    // bottom margin
    widewindow::layoutColumn(taskTableView, this);
    layout(taskTableView).top().equalTo(baseHeader).bottom();
    layout(taskTableView).bottom().equalTo(this).bottom().offset(-8 * designScale());
}

void TaskDragViewController::setupRx() {
    BaseViewController::setupRx();
    baseHeader->backButton->tap().observeOn(Schedulers::main()).subscribe(whileAlive(this, [this](const Unit&) {
        // Without a navigation controller the back button does nothing.
        if (navigationController()) navigationController()->popViewController(true);
    })).disposedBy(disposeBag);
    baseHeader->plusButton->tap().observeOn(Schedulers::main()).subscribe(whileAlive(this, [this](const Unit&) {
        openNewTask();
    })).disposedBy(disposeBag);
    // Each publish, including the one from didEndReordering, replaces taskList wholesale and
    // reloads every row.
    viewModel->modelManager.taskEditListPublisher.asObservable().observeOn(Schedulers::main()).subscribe(
        whileAlive(this, [this](const std::vector<TaskModel>& tasks) {
            taskList = tasks;
            taskTableView->reloadData();
        })).disposedBy(disposeBag);
}

void TaskDragViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // The interstitial is offered on every appearance, and the swipe-back gesture is turned on
    // again.
    showInterstitialAd();
    if (navigationController()) navigationController()->setInteractivePopGestureEnabled(true);
}

int TaskDragViewController::numberOfRows(ui::TableView&, int) { return int(taskList.size()); }

ui::TableViewCell* TaskDragViewController::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto* cell = dequeueCell<TaskDragCell>(&table);
    // A failed dequeue or an out-of-range row gets a blank new cell, so taskList is never indexed
    // outside its bounds.
    if (!cell || indexPath.row < 0 || indexPath.row >= int(taskList.size())) return new ui::TableViewCell();
    const TaskModel& task = taskList[std::size_t(indexPath.row)];
    cell->setBackgroundColor(Qt::transparent);
    cell->setSelectedBackgroundColor(QColor());
    cell->setTaskIcon(QString::fromStdString(task.avatar));
    cell->taskNameLabel->setText(QString::fromStdString(task.name));
    return cell;
}

void TaskDragViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    // The row is deselected first; openTask checks the bounds and the navigation controller.
    table.deselectRow();
    openTask(indexPath.row);
}

void TaskDragViewController::openTask(int row) {
    if (row < 0 || row >= int(taskList.size()) || !navigationController()) return;
    auto* editor = new TaskEditViewController();
    // The editor receives a copy of the task, not a reference into taskList.
    editor->taskModel = taskList[std::size_t(row)];
    editor->hidesBottomBarWhenPushed = true;
    navigationController()->pushViewController(editor, true);
}

void TaskDragViewController::openNewTask() {
    if (!navigationController()) return;
    // No taskModel is set, so the editor starts empty as a new task.
    navigationController()->pushViewController(new TaskEditViewController(), true);
}

void TaskDragViewController::willBeginReordering(ui::TableView&, const ui::IndexPath& indexPath, ui::TableViewCell*) {
    // Reset first so that an out-of-range start leaves no stale id, and moveRow then refuses the
    // move.
    draggedTaskId.reset();
    if (indexPath.row >= 0 && indexPath.row < int(taskList.size())) draggedTaskId = taskList[std::size_t(indexPath.row)].id;
}

void TaskDragViewController::moveRow(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) {
    // The working list may have been replaced while the row was held (the relay reloads the
    // rows): the move is made only when the source row still holds the lifted task and the
    // destination is still a row.
    const int count = int(taskList.size());
    const bool fits = from.row >= 0 && from.row < count && to.row >= 0 && to.row < count && draggedTaskId &&
                      taskList[std::size_t(from.row)].id == *draggedTaskId;
    if (!fits) {
        oxulog::line("===> task move dropped: the list changed during the drag");
        return;
    }
    // Example: with A, B, C and a move from 0 to 2, erasing gives B, C, and inserting at 2 gives
    // B, C, A.
    TaskModel moved = taskList[std::size_t(from.row)];
    taskList.erase(taskList.begin() + from.row);
    taskList.insert(taskList.begin() + to.row, std::move(moved));
}

void TaskDragViewController::didEndReordering(ui::TableView&) {
    draggedTaskId.reset();
    // Publishes even when the move was dropped; the subscription then reloads the table from the
    // published list.
    viewModel->modelManager.taskEditListPublisher.accept(taskList);
}
