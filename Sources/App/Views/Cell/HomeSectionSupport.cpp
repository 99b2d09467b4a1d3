/*
 * Helpers shared by the home sections: collection set-up, title and arrow styling, the grid item
 * width and the rule for a tap on a task.
 */
#include "HomeSectionSupport.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/TabHome/TabHomeViewModel.h"

#include "Foundation/Log.h"
#include "Widgets/Screen.h"

namespace homesection {

void setupCollection(ui::CollectionView* collection, const ui::FlowLayout& layout, ui::CollectionViewDataSource* source) {
    collection->setFlowLayout(layout);
    collection->setDataSource(source);
    collection->setBackgroundColor(Qt::transparent);
    collection->setFrameShape(QFrame::NoFrame);
    collection->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collection->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // On the home page the grids show all their items and the strips scroll sideways only: the
    // wheel moves the page.
    const bool vertical = layout.direction == ui::ScrollDirection::vertical;
    // A vertical grid neither scrolls nor passes wheel turns on; a horizontal strip scrolls and
    // hands vertical turns to the page.
    collection->setScrollEnabled(!vertical);
    collection->setPassesVerticalWheel(!vertical);
}

void styleTitle(ui::Label* label, const QString& text) {
    label->setText(text);
    label->setTextColor(AppColor::primaryText);
    label->setFont(appFont(20, FontWeight::bold));
}

void styleNextIcon(ui::ImageView* icon) {
    icon->setImageNamed(QStringLiteral("icon_next"));
    icon->setContentMode(ui::ContentMode::aspectFit);
}

// Screen width less 43 design points, halved: a 390-wide screen at s = 1 gives (390 − 43) / 2 =
// 173.5.
double twoColumnItemWidth() { return (ui::Screen::shared().width() - 43 * designScale()) / 2; }

void tapTask(const std::vector<TaskModel>& list, int index, const TabHomeViewModel& viewModel,
             const SelectTaskAction& action) {
    if (index < 0 || index >= int(list.size())) return;
    const TaskModel task = list[std::size_t(index)];
    // An empty id means the task has no tutor in the usage history, so the tap does nothing.
    const std::string tutorId = viewModel.tutorIdForTask(task.id);
    if (tutorId.empty()) return;
    oxulog::line("==========> " + tutorId);
    // The action is optional; without one the tap is only logged.
    if (action) action(tutorId, task);
}

}  // namespace homesection
