/*
 * Shows a strip of tutor chips, the chosen tutor's card and a grid of that tutor's tasks, all fed
 * from the remote manager's tutor list. Each publication leads to applyTutorList, which stores the
 * list and reloads the chips. setTutor stores the choice, and reloadTutor then refreshes the card
 * and grid and resizes the grid. A single object serves as the data source for both collections
 * and tells them apart by address.
 */
#include "TutorSection.h"

#include "Task/TaskCell.h"
#include "Task/TutorCell.h"

#include "Services/RemoteConfigManagerImpl.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/WideWindow.h"
#include "Views/TabHome/TabHomeViewModel.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <cmath>

TutorSection::TutorSection(QWidget* parent) : TutorSection(TabHomeViewModel::shared(), parent) {}

TutorSection::TutorSection(std::shared_ptr<TabHomeViewModel> viewModel, QWidget* parent)
    : ui::View(parent), viewModel(std::move(viewModel)) {
    // Views are added before they are constrained. setupRx runs last, so any emission reaches
    // collections and a height constraint that already exist.
    setupViews();
    setupLayout();
    setupRx();
}

const std::vector<TutorModel>& TutorSection::tutors() const { return listTutor; }

void TutorSection::setupViews() {
    const double s = designScale();
    homesection::styleTitle(titleLabel, QStringLiteral("Tasks by Tutor"));

    ui::FlowLayout chips;
    chips.direction = ui::ScrollDirection::horizontal;
    // Chips are 68 * s square, the same as the strip's height, which gives a single row that
    // scrolls sideways.
    chips.itemSize = QSizeF(68 * s, 68 * s);
    chips.minimumLineSpacing = 10;
    chips.minimumInteritemSpacing = 0;
    chips.sectionInset = QMarginsF(16 * s, 0, 16 * s, 0);
    homesection::setupCollection(tutorCollectionView, chips, this);
    tutorCollectionView->registerCell<TutorCell>();

    bgContentView->setBackgroundColor(AppColor::surface);
    bgContentView->setCornerRadius(10 * s);
    tutorName->setTextColor(AppColor::titleText);
    tutorName->setFont(appFont(15, FontWeight::bold));
    tutorDes->setTextColor(AppColor::subtitleText);
    tutorDes->setFont(appFont(14, FontWeight::regular));
    tutorDes->setNumberOfLines(2);

    ui::FlowLayout tasks;
    tasks.direction = ui::ScrollDirection::vertical;
    // Task cells use the shared two-column width and are 140 * s high; taskGridHeight reads these
    // same numbers back from the layout.
    tasks.itemSize = QSizeF(homesection::twoColumnItemWidth(), 140 * s);
    tasks.minimumLineSpacing = 10;
    tasks.minimumInteritemSpacing = 10;
    tasks.sectionInset = QMarginsF(16 * s, 0, 16 * s, 0);
    homesection::setupCollection(taskCollectionView, tasks, this);
    widewindow::keepTwoColumns(taskCollectionView);
    taskCollectionView->registerCell<TaskCell>();

    ui::addSubview(this, titleLabel);
    ui::addSubview(this, tutorCollectionView);
    ui::addSubview(this, bgContentView);
    ui::addSubview(bgContentView, tutorName);
    ui::addSubview(bgContentView, tutorDes);
    ui::addSubview(this, taskCollectionView);
}

void TutorSection::setupLayout() {
    const double s = designScale();
    // title: on the top, 16 in at the sides, 26 high
    ui::layout(titleLabel).top().equalTo(this);
    ui::layout(titleLabel).horizontalEdges().equalTo(this).inset(16 * s);
    ui::layout(titleLabel).height().equalTo(26 * s);
    // chips: full width, 12 below the title, 68 high
    ui::layout(tutorCollectionView).horizontalEdges().equalTo(this);
    ui::layout(tutorCollectionView).top().equalTo(titleLabel).bottom().offset(12 * s);
    ui::layout(tutorCollectionView).height().equalTo(68 * s);
    // card: 10 below the chips, 16 in at the sides, as high as its labels
    ui::layout(bgContentView).top().equalTo(tutorCollectionView).bottom().offset(10 * s);
    ui::layout(bgContentView).horizontalEdges().equalTo(this).inset(16 * s);
    // name: 10 in from the card's top and sides
    ui::layout(tutorName).top().equalTo(bgContentView).offset(10 * s);
    ui::layout(tutorName).horizontalEdges().equalTo(bgContentView).inset(10 * s);
    // description: 3 below the name, 10 in from the card's sides and bottom
    ui::layout(tutorDes).top().equalTo(tutorName).bottom().offset(3 * s);
    ui::layout(tutorDes).horizontalEdges().equalTo(bgContentView).inset(10 * s);
    ui::layout(tutorDes).bottom().equalTo(bgContentView).offset(-10 * s);
    // task grid: 10 below the card, full width, down to the section's bottom, as high as its rows
    ui::layout(taskCollectionView).top().equalTo(bgContentView).bottom().offset(10 * s);
    ui::layout(taskCollectionView).horizontalEdges().equalTo(this);
    ui::layout(taskCollectionView).bottom().equalTo(this);
    // The grid starts at height 0, and the constraint is kept so reloadTutor can set it to the
    // height of the rows. Because the grid is pinned to the section's bottom, this height decides
    // the section's own height.
    taskGridHeightConstraint = ui::layout(taskCollectionView).height().equalTo(0);
}

void TutorSection::setupRx() {
    viewModel->remoteManager.allTutorListPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const auto&) {
            applyTutorList();
        }))
        .disposedBy(disposeBag);
}

void TutorSection::applyTutorList() {
    listTutor = viewModel->remoteManager.allTutorListPublisher.value();
    // Chips are reloaded before the first one is selected, so index 0 refers to the new list.
    tutorCollectionView->reloadData();
    const auto& list = tutors();
    // An empty list keeps the last tutor's card and tasks.
    if (list.empty()) return;
    tutorCollectionView->selectItem({0, 0});
    tutorCollectionView->scrollToItem({0, 0}, true, true);
    setTutor(list.front());
}

void TutorSection::selectTutor(int index) {
    const auto& list = tutors();
    // The list may have changed since the tap: nothing is read outside it.
    if (index < 0 || index >= int(list.size())) return;
    tutorCollectionView->selectItem({0, index});
    tutorCollectionView->scrollToItem({0, index}, true, true);
    setTutor(list[std::size_t(index)]);
    // The action runs only after the card and grid show the new tutor.
    if (selectTutorAction) selectTutorAction();
}

void TutorSection::setTutor(const TutorModel& tutor) {
    tutorModel = tutor;
    reloadTutor();
}

void TutorSection::reloadTutor() {
    // Before any tutor is chosen there is nothing to show, so the card, grid and height stay as
    // they are.
    if (!tutorModel) return;
    tutorName->setText(QString::fromStdString(tutorModel->name));
    tutorDes->setText(QString::fromStdString(tutorModel->description));
    taskCollectionView->reloadData();
    taskGridHeightConstraint.setConstant(taskGridHeight());
    ui::setNeedsLayout(this);
    // Emitted after every refresh, even when the height has not changed.
    Q_EMIT heightChanged();
}

double TutorSection::taskGridHeight() const {
    const std::size_t count = tutorModel ? tutorModel->taskList.size() : 0;
    // Zero tasks gives a zero-height grid; going on would give rows - 1 = -1 and a negative
    // height.
    if (count == 0) return 0;
    const ui::FlowLayout& flow = taskCollectionView->flowLayout();
    // Two tasks go in each row: 5 tasks make ceil(2.5) = 3 rows, so with s = 1 and zero top and
    // bottom insets the height is 3 * 140 + 2 * 10 = 440.
    const double rows = std::ceil(double(count) / 2);
    return rows * flow.itemSize.height() + (rows - 1) * flow.minimumLineSpacing + flow.sectionInset.top() +
           flow.sectionInset.bottom();
}

int TutorSection::numberOfItems(ui::CollectionView& collection, int) {
    // Any collection other than the chip strip is treated as the task grid.
    if (&collection == tutorCollectionView.get()) return int(tutors().size());
    return tutorModel ? int(tutorModel->taskList.size()) : 0;
}

ui::CollectionViewCell* TutorSection::cellForItem(ui::CollectionView& collection, const ui::IndexPath& indexPath) {
    const auto index = std::size_t(indexPath.row);
    if (&collection == tutorCollectionView.get()) {
        auto* cell = collection.dequeueCell<TutorCell>();
        const auto& list = tutors();
        // An index past the end of the list gives the chip an empty name instead of reading
        // outside the list.
        cell->setTutorName(index < list.size() ? QString::fromStdString(list[index].name) : QString());
        return cell;
    }
    auto* cell = collection.dequeueCell<TaskCell>();
    // A task cell is filled only while the index lies within the chosen tutor's tasks.
    if (tutorModel && index < tutorModel->taskList.size()) cell->configure(tutorModel->taskList[index]);
    return cell;
}

void TutorSection::didSelectItem(ui::CollectionView& collection, const ui::IndexPath& indexPath) {
    if (&collection == tutorCollectionView.get()) {
        selectTutor(indexPath.row);
        return;
    }
    if (!tutorModel || indexPath.row < 0 || indexPath.row >= int(tutorModel->taskList.size())) return;
    // The task is copied before the action runs, so it stays valid even if the action changes
    // tutorModel.
    const TaskModel task = tutorModel->taskList[std::size_t(indexPath.row)];
    if (selectTaskAction) selectTaskAction(tutorModel->id, task);
}
