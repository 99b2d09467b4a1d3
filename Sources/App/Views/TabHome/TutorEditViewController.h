#pragma once

#include "Bases/BaseViewController.h"
#include "Models/TaskModel.h"
#include "Models/TutorModel.h"

#include "Widgets/Button.h"
#include "Widgets/CollectionView.h"
#include "Widgets/Label.h"
#include "Widgets/ScrollView.h"
#include "Widgets/TextView.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CreateButton;
class InputTextFieldView;
class TabHomeViewModel;
class TitleRequiredView;

// One tutor's name, description, system prompt and tasks. A user tutor is edited and saved
// (updated in place, or added first when it is a new AI draft), discarded, or deleted; a system
// tutor is shown read-only. The tasks live in the shared working task list while the task
// screens this editor opens change them; Save stores that list with the tutor.
class TutorEditViewController : public BaseViewController, public ui::CollectionViewDataSource {
    Q_OBJECT
public:
    // The task screens the editor opens: the task list reorder screen and the task editor (with
    // a task, or none for a new one). Unset: TaskDragViewController and TaskEditViewController.
    static inline std::function<ui::ViewController*()> makeTaskDragScreen;
    static inline std::function<ui::ViewController*(const std::optional<TaskModel>&)> makeTaskEditScreen;

    explicit TutorEditViewController(QWidget* parent = nullptr);

    ui::Lazy<ui::ScrollView> scrollView{this};
    ui::View* contentView = scrollView->contentView();
    ui::Lazy<TitleRequiredView> tutorNameLabel{contentView};
    ui::Lazy<TitleRequiredView> tutorDesLabel{contentView};
    ui::Lazy<TitleRequiredView> tutorPromptLabel{contentView};
    ui::Lazy<InputTextFieldView> tutorNameInput{contentView};
    ui::Lazy<ui::TextView> tutorDesInput{contentView};
    ui::Lazy<ui::TextView> tutorPromptInput{contentView};
    ui::Lazy<ui::Label> taskLabel{contentView};
    ui::Lazy<ui::Button> editTaskButton{contentView};
    ui::Lazy<ui::CollectionView> taskCollectionView{contentView};
    ui::Lazy<CreateButton> createTaskButton{contentView};
    ui::Lazy<ui::Button> discardButton{this};
    ui::Lazy<ui::Button> saveButton{this};
    std::shared_ptr<TabHomeViewModel> viewModel;
    std::optional<TutorModel> tutorModel;  // the tutor as opened; never changed here
    std::vector<TaskModel> taskEditList;   // the working task list as the grid shows it
    NotificationPopupType typePopup = NotificationPopupType::back;

    // The grid's height in points for a number of tasks: two columns of 155-point cells with
    // 12 points between the rows.
    static double taskGridHeight(std::size_t taskCount);

    void updateTutorView();
    void backButtonTapped();
    void deleteButtonTapped();
    void saveButtonTapped();
    void handlePopupAccept();
    // Pushes a screen on the navigation stack, animated; nothing without one of the two.
    void pushController(ui::ViewController* controller);
    // The task list reorder screen and the task editor for a new task.
    virtual ui::ViewController* makeTaskDragViewController();
    virtual ui::ViewController* makeTaskEditViewController();

    int numberOfItems(ui::CollectionView&, int section) override;
    ui::CollectionViewCell* cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupLayout();
    bool shouldChangeName(const QString& current, int location, int length, const QString& replacement) const;
    bool isSystemTutor() const { return tutorModel && tutorModel->isSystem; }
    void endEditingInputs();
    // A built-in tutor's fields: shown as text that cannot be edited rather than as empty inputs.
    void showReadOnly();

    bool textsFilled = false;  // the three texts were set from the tutor once
    ui::LayoutConstraint scrollViewBottomConstraint;
    ui::LayoutConstraint createTaskBottomConstraint;
    ui::LayoutConstraint createTaskHeightConstraint;
    ui::LayoutConstraint discardHeightConstraint;
    ui::LayoutConstraint saveHeightConstraint;
    ui::LayoutConstraint taskGridHeightConstraint;
};
