#pragma once

#include "Bases/BaseViewController.h"
#include "Emoji/EmojiPickerDelegate.h"
#include "Emoji/EmojiCategory.h"
#include "Models/TaskModel.h"
#include "Views/Components/InputTextFieldView.h"
#include "Views/Components/SelectTaskIconButton.h"
#include "Views/Components/TitleRequiredView.h"
#include "Views/Popup/NotificationPopupType.h"
#include "Widgets/ScrollView.h"
#include "Widgets/TextView.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

class TabHomeViewModel;

// The task editor: a task's emoji (chosen in the emoji picker), name, description and prompt,
// for a new task of the tutor under edit or one of its tasks. Save puts the task into the
// working task list (appended, or replacing the one with its id), Delete takes it out; the
// stored tutor changes only when the tutor editor saves. Back and Discard leave after asking.
class TaskEditViewController : public BaseViewController, public EmojiPickerDelegate {
    Q_OBJECT
public:
    explicit TaskEditViewController(QWidget* parent = nullptr);
    ~TaskEditViewController() override;

    ui::Lazy<ui::ScrollView> scrollView{this};
    ui::View* contentView = nullptr;  // the scroll view's content: the form
    ui::Lazy<TitleRequiredView> taskIconLabel{this};
    ui::Lazy<TitleRequiredView> taskNameLabel{this};
    ui::Lazy<TitleRequiredView> taskDesLabel{this};
    ui::Lazy<TitleRequiredView> taskPromptLabel{this};
    ui::Lazy<SelectTaskIconButton> selectTaskIconButton{this};
    ui::Lazy<InputTextFieldView> taskNameInput{this};
    ui::Lazy<InputTextFieldView> taskDesInput{this};
    ui::Lazy<ui::TextView> taskPromptInput{this};
    ui::Lazy<ui::Button> discardButton{this};
    ui::Lazy<ui::Button> saveButton{this};

    std::shared_ptr<TabHomeViewModel> viewModel;
    // The task as opened; none: a new task. Set before the screen loads.
    std::optional<TaskModel> taskModel;
    // The emoji the saved task will carry: the opened task's own, or the one last picked.
    QString avatar = QString::fromUcs4(U"\U0001F642");
    NotificationPopupType typePopup = NotificationPopupType::back;

    bool isInputValid() const;
    void saveTask();
    void showConfirmPopup(NotificationPopupType type);
    void handlePopupAccept();
    void openEmojiPicker();

    // The emoji picker's delegate.
    void emojiPickerDidSelect(EmojiPickerViewController& picker, const std::optional<EmojiPick>& emoji) override;
    bool emojiPickerShouldDismissAfterSelection(EmojiPickerViewController&) override { return true; }
    void emojiPickerDidChangeSkinTone(EmojiPickerViewController& picker, EmojiSkinTone tone) override;

    // Each category's English title.
    static std::map<EmojiCategory, QString> pickerCategoryTitles(const std::vector<EmojiCategory>& categories);
    // Whether a change of the name or description field may stand: the text after it has at
    // most `limit` user-perceived characters.
    static bool fitsLimit(const QString& current, int location, int length, const QString& replacement, std::int64_t limit);

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;

private:
    void setupLayout();
    void updateTaskView();
    void setupFieldLimits();
    void popScreen();
};
