#pragma once

#include "HomeSectionSupport.h"

#include "Models/TutorModel.h"
#include "Reactive/Rx.h"
#include "Widgets/CollectionView.h"
#include "Widgets/Label.h"
#include "Widgets/Layout/LayoutConstraint.h"
#include "Widgets/View.h"

#include <functional>
#include <memory>
#include <optional>

class TabHomeViewModel;

// "Tasks by Tutor": a sideways strip of tutor chips, a card with the chosen tutor's name and
// description, and a two-column grid of that tutor's tasks, whose height follows its rows.
// Every change of the tutor list chooses the first tutor again (without selectTutorAction);
// a chip tap chooses that tutor and then calls selectTutorAction.
class TutorSection : public ui::View, public ui::CollectionViewDataSource {
    Q_OBJECT
public:
    explicit TutorSection(QWidget* parent = nullptr);
    TutorSection(std::shared_ptr<TabHomeViewModel> viewModel, QWidget* parent = nullptr);

    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::CollectionView> tutorCollectionView{this};
    ui::Lazy<ui::View> bgContentView{this};
    ui::Lazy<ui::Label> tutorName{bgContentView.get()};
    ui::Lazy<ui::Label> tutorDes{bgContentView.get()};
    ui::Lazy<ui::CollectionView> taskCollectionView{this};
    rx::DisposeBag disposeBag;
    std::shared_ptr<TabHomeViewModel> viewModel;
    std::optional<TutorModel> tutorModel;

    std::function<void()> selectTutorAction;
    homesection::SelectTaskAction selectTaskAction;

    void applyTutorList();
    void selectTutor(int index);
    void setTutor(const TutorModel& tutor);
    void reloadTutor();
    // The task grid's height for the chosen tutor's tasks.
    double taskGridHeight() const;

    // ui::CollectionViewDataSource
    int numberOfItems(ui::CollectionView& collection, int section) override;
    ui::CollectionViewCell* cellForItem(ui::CollectionView& collection, const ui::IndexPath& indexPath) override;
    void didSelectItem(ui::CollectionView& collection, const ui::IndexPath& indexPath) override;

Q_SIGNALS:
    // The section's height changed (the page lays itself out again).
    void heightChanged();

private:
    void setupViews();
    void setupLayout();
    void setupRx();
    const std::vector<TutorModel>& tutors() const;

    ui::LayoutConstraint taskGridHeightConstraint;
    // The tutor list as last published; the chips show it.
    std::vector<TutorModel> listTutor;
};
