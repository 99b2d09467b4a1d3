#pragma once

#include "Bases/BaseViewController.h"
#include "Models/TaskModel.h"
#include "Widgets/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TabHomeViewModel;

// "Tasks": the tasks of the tutor under edit (the working task list), reordered by dragging,
// opened in the task editor with a tap, or a new one started with the plus button. The new
// order is published on the working list when a drag ends; the stored tutor changes only when
// the tutor editor saves.
class TaskDragViewController : public BaseViewController, public ui::TableViewDataSource {
    Q_OBJECT
public:
    explicit TaskDragViewController(QWidget* parent = nullptr);
    ~TaskDragViewController() override;

    ui::Lazy<ui::TableView> taskTableView{this};
    std::shared_ptr<TabHomeViewModel> viewModel;
    // The rows in display order: the latest working list, reordered in place while dragging.
    std::vector<TaskModel> taskList;

    // Table.
    int numberOfRows(ui::TableView&, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    bool canMoveRow(ui::TableView&, const ui::IndexPath&) override { return true; }
    void willBeginReordering(ui::TableView&, const ui::IndexPath& indexPath, ui::TableViewCell*) override;
    void moveRow(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) override;
    void didEndReordering(ui::TableView&) override;

    // Opens a task (a copy of the row's) in the task editor, or the editor for a new task.
    void openTask(int row);
    void openNewTask();

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;

private:
    // The task lifted by the drag in progress: a move is made only while its row still holds it.
    std::optional<std::string> draggedTaskId;
};
