/*
 * Shows the "Most used" tasks as a sideways grid two rows high with a title and an arrow over its
 * right end. The section is its collection's data source: it subscribes to the usage history,
 * refreshes listTask from the view model's mostUsedTasks and reloads the grid. cellForItem fills
 * the taskSlots slots with tasks and then placeholders, and a tap goes through
 * homesection::tapTask to selectTaskAction, which the owner sets.
 */
#include "MostUsedSection.h"

#include "HomeTaskCell.h"

#include "Services/ModelManagerImpl.h"
#include "Views/Components/DesignScale.h"
#include "Views/TabHome/TabHomeViewModel.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Widgets/Layout/ConstraintLayout.h"

// Delegates with the shared view model.
MostUsedSection::MostUsedSection(QWidget* parent) : MostUsedSection(TabHomeViewModel::shared(), parent) {}

MostUsedSection::MostUsedSection(std::shared_ptr<TabHomeViewModel> viewModel, QWidget* parent)
    : ui::View(parent), viewModel(std::move(viewModel)) {
    setupViews();
    setupLayout();
    // Runs last, so the collection is already set up and registered when the first history value
    // arrives.
    setupRx();
}

void MostUsedSection::setupViews() {
    const double s = designScale();
    setClipsToBounds(true);
    homesection::styleTitle(titleLabel, QStringLiteral("Most used"));
    ui::FlowLayout tasks;
    tasks.direction = ui::ScrollDirection::horizontal;
    // Items are 80 high; two rows with 10 between them take 80 + 10 + 80 = 170, the grid's height
    // below.
    tasks.itemSize = QSizeF(175 * s, 80);
    tasks.minimumLineSpacing = 10 * s;  // between columns
    // In a horizontal flow the line spacing separates columns and the interitem spacing separates
    // the items of a column.
    tasks.minimumInteritemSpacing = 10;  // between the two rows
    tasks.sectionInset = QMarginsF(16 * s, 0, 16 * s, 0);
    homesection::setupCollection(tasksCollectionView, tasks, this);
    // Registered before any dequeueCell call in cellForItem.
    tasksCollectionView->registerCell<HomeTaskCell>();
    homesection::styleNextIcon(iconNextImageView);

    ui::addSubview(this, titleLabel);
    ui::addSubview(this, tasksCollectionView);
    ui::addSubview(this, iconNextImageView);
}

void MostUsedSection::setupLayout() {
    const double s = designScale();
    // title: on the top, 16 in at the sides
    ui::layout(titleLabel).top().equalTo(this);
    ui::layout(titleLabel).horizontalEdges().equalTo(this).inset(16 * s);
    // grid: full width, 12 below the title, two rows of 80 points
    ui::layout(tasksCollectionView).horizontalEdges().equalTo(this);
    ui::layout(tasksCollectionView).top().equalTo(titleLabel).bottom().offset(12 * s);
    ui::layout(tasksCollectionView).height().equalTo(170);
    // arrow: over the grid's right end, 22 × 22
    ui::layout(iconNextImageView).size().equalTo(QSizeF(22 * s, 22 * s));
    // The arrow sits 1 point inside the trailing edge, over the grid's end.
    ui::layout(iconNextImageView).trailing().equalTo(this).offset(-1 * s);
    ui::layout(iconNextImageView).centerY().equalTo(tasksCollectionView);
}

void MostUsedSection::setupRx() {
    // The published value is ignored; the list is recomputed from the view model, and reloadData
    // runs on the main scheduler.
    viewModel->modelManager.historyTaskPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const auto&) {
            listTask = viewModel->mostUsedTasks();
            tasksCollectionView->reloadData();
        }))
        .disposedBy(disposeBag);
}

// Always taskSlots items: with 3 tasks the grid shows 3 tasks and 5 placeholders; with more than 8
// only the first 8 appear.
int MostUsedSection::numberOfItems(ui::CollectionView&, int) { return taskSlots; }

ui::CollectionViewCell* MostUsedSection::cellForItem(ui::CollectionView& collection, const ui::IndexPath& indexPath) {
    auto* cell = collection.dequeueCell<HomeTaskCell>();
    const auto index = std::size_t(indexPath.row);
    // Indices past the list's end are placeholder slots.
    if (index < listTask.size())
        cell->showTask(QString::fromStdString(listTask[index].name), QString::fromStdString(listTask[index].avatar));
    else cell->showPlaceholder(taskPlaceholder);
    return cell;
}

void MostUsedSection::didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    // tapTask ignores placeholder indices and tasks without a tutor.
    homesection::tapTask(listTask, indexPath.row, *viewModel, selectTaskAction);
}
