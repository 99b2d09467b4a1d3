#pragma once

#include "HomeSectionSupport.h"

#include "Reactive/Rx.h"
#include "Widgets/CollectionView.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

#include <memory>
#include <vector>

class TabHomeViewModel;

// "Most used": a sideways grid, two rows high, of the 8 most used tasks (placeholders fill the
// rest). It follows the usage history; the home screen gives it its height.
class MostUsedSection : public ui::View, public ui::CollectionViewDataSource {
    Q_OBJECT
public:
    static constexpr int taskSlots = 8;
    static inline const QString taskPlaceholder = QStringLiteral("Your most used\ntask will\ndisplay here");

    explicit MostUsedSection(QWidget* parent = nullptr);
    MostUsedSection(std::shared_ptr<TabHomeViewModel> viewModel, QWidget* parent = nullptr);

    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::CollectionView> tasksCollectionView{this};
    ui::Lazy<ui::ImageView> iconNextImageView{this};
    std::shared_ptr<TabHomeViewModel> viewModel;
    rx::DisposeBag disposeBag;
    std::vector<TaskModel> listTask;
    homesection::SelectTaskAction selectTaskAction;

    // ui::CollectionViewDataSource
    int numberOfItems(ui::CollectionView& collection, int section) override;
    ui::CollectionViewCell* cellForItem(ui::CollectionView& collection, const ui::IndexPath& indexPath) override;
    void didSelectItem(ui::CollectionView& collection, const ui::IndexPath& indexPath) override;

private:
    void setupViews();
    void setupLayout();
    void setupRx();
};
