#pragma once

#include "Bases/BaseViewController.h"
#include "Models/TutorModel.h"

#include "Foundation/Result.h"
#include "Widgets/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TabHomeViewModel;
class TutorDragCell;

// "Tutors": every stored tutor in display order. A long press lifts a row and a drop saves the
// new order; a click opens the tutor in the editor; the header's plus opens the creation popup,
// whose "Create" asks the AI to draft a tutor from one sentence and opens the draft in the
// editor (not stored until saved there). A refused token gets one forced renewal and the same
// sentence is sent again.
class TutorDragViewController : public BaseViewController, public ui::TableViewDataSource {
    Q_OBJECT
public:
    explicit TutorDragViewController(QWidget* parent = nullptr);

    ui::Lazy<ui::TableView> tutorTableView{this};
    std::shared_ptr<TabHomeViewModel> viewModel;
    std::vector<TutorModel> tutorList;  // the rows; replaced by every published tutor list
    bool isStartCreate = false;         // set before loading: open the creation popup on arrival
    // Whether the forced renewal of the running creation was tried.
    bool renewalTried() const { return isAccessToken; }

    int numberOfRows(ui::TableView&, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    bool canMoveRow(ui::TableView&, const ui::IndexPath&) override { return true; }
    void willBeginReordering(ui::TableView&, const ui::IndexPath&, ui::TableViewCell* cell) override;
    void moveRow(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) override;
    void didEndReordering(ui::TableView&) override;

    // The creation, step by step.
    void startTutorCreation();
    void checkAccessTokenAndCreate();
    void fetchAccessToken(std::int64_t now);
    void handleTutorTokenResult(bool success);
    void sendTutorRequest();
    void handleTutorReply(const Result<TutorModel>& result);

    // Pushes the tutor editor with this tutor.
    virtual void openTutorEditor(const TutorModel& tutor);

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;

private:
    void openCreatePopup(double delay);

    bool isAccessToken = false;  // the forced renewal of this creation was tried
    double timeGen = 0;          // when the creation started, for "api_time"
    void configure(TutorDragCell* cell, const TutorModel& tutor) const;

    std::string tutorIdea;  // the description of the running creation, kept for its retry
};
