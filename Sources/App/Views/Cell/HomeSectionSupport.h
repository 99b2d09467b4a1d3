#pragma once

#include "Models/TaskModel.h"

#include "Widgets/CollectionView.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"

#include <functional>
#include <string>
#include <vector>

class TabHomeViewModel;

// What the three home sections share: their collection set-up, title and arrow styles, and the
// rule for a tap on a task of the "Recently" and "Most used" grids.
namespace homesection {

using SelectTaskAction = std::function<void(const std::string& tutorId, const TaskModel& task)>;

// A flow-layout collection with single selection, a clear background and no scroll bars, whose
// data source and delegate is the section. Vertical grids do not scroll; sideways strips leave
// vertical wheel turns to the page.
void setupCollection(ui::CollectionView* collection, const ui::FlowLayout& layout, ui::CollectionViewDataSource* source);
void styleTitle(ui::Label* label, const QString& text);
void styleNextIcon(ui::ImageView* icon);
// The width of a grid item with two columns on the screen.
double twoColumnItemWidth();

// A tap at `index` of a task grid: a placeholder (beyond the list) is ignored, and so is a task
// with no tutor in the usage history; otherwise the action gets the tutor id and the task.
void tapTask(const std::vector<TaskModel>& list, int index, const TabHomeViewModel& viewModel,
             const SelectTaskAction& action);

}  // namespace homesection
