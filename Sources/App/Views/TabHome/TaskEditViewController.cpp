/*
 * Builds and runs a form for creating or editing one task. setupViews adds the header, a scrolling
 * form (icon button, name, description and prompt inputs) and two bottom buttons, lays them out,
 * then fills them from taskModel when one is set. setupRx sends button taps to popups, the emoji
 * picker or saving. The notification popup's accept always calls handlePopupAccept, which acts on
 * typePopup, so typePopup must be set before each popup is shown. The picker reports back through
 * the delegate methods, which set avatar and the button's icon or store the skin tone.
 */
#include "TaskEditViewController.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Emoji/EmojiPickerViewController.h"
#include "Foundation/Log.h"
#include "Foundation/Uuid.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "TabHomeViewModel.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/WideWindow.h"
#include "Views/Components/FormInputStyle.h"
#include "Widgets/Graphemes.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"

#include <climits>

namespace {

// Discard and Save share this look: a bold 18-point primary-text title on the surface colour, with
// corners of 25 scaled units. With the 50-high buttons from setupLayout, that radius is half the
// height, so the ends are fully round.
void styleBottomButton(ui::Button* button, const QString& title) {
    ui::AttributedString text;
    ui::TextAttributes attributes;
    attributes.font = appFont(18, FontWeight::bold);
    attributes.color = AppColor::primaryText;
    text.append(title, attributes);
    button->setAttributedTitle(text);
    button->setBackgroundColor(AppColor::surface);
    button->setCornerRadius(25 * designScale());
    button->setClipsToBounds(true);
}

}  // namespace

TaskEditViewController::TaskEditViewController(QWidget* parent)
    : BaseViewController(parent), viewModel(TabHomeViewModel::shared()) {}

TaskEditViewController::~TaskEditViewController() { oxulog::line("========= Deinit TaskEditViewController"); }

void TaskEditViewController::setupViews() {
    BaseViewController::setupViews();
    // The picker's catalogue is read on a background thread while the person fills the form.
    EmojiCatalogue::preload();
    // taskModel must already be set when this runs, because it picks between the edit header and
    // the create header.
    baseHeader->configure(taskModel ? HeaderType::taskEdit : HeaderType::taskCreate);
    baseHeader->leadingLabel->setText(QStringLiteral("Tasks"));

    scrollView->setShowsVerticalScrollIndicator(false);
    taskIconLabel->titleLabel->setText(QStringLiteral("Icon"));
    taskNameLabel->titleLabel->setText(QStringLiteral("Name"));
    taskDesLabel->titleLabel->setText(QStringLiteral("Description"));
    taskPromptLabel->titleLabel->setText(QStringLiteral("Prompt"));
    taskNameInput->configure(QStringLiteral("ex: Grammar Check"), 10);
    taskDesInput->configure(QStringLiteral("ex: Helps with grammar check"), 10);
    applyFormInputStyle(taskPromptInput, QStringLiteral("ex: Helps me check grammar error with my text"));
    // This limit is read only once, here, unlike the name and description limits, which are read
    // on every key press.
    const std::int64_t promptLimit = viewModel->remoteManager.limitConfigPublisher.value().task_prompt;
    // The remote limit is 64-bit, and clamping keeps the int conversion in range. For example,
    // 5,000,000,000 becomes 2,147,483,647 and a negative limit becomes 0.
    taskPromptInput->setMaximumLength(int(std::clamp<std::int64_t>(promptLimit, 0, INT_MAX)));
    taskPromptInput->setMinimumTextHeight(102 * designScale());
    setupFieldLimits();
    styleBottomButton(discardButton, QStringLiteral("Discard"));
    styleBottomButton(saveButton, QStringLiteral("Save"));
    // The button shows the emoji a save would store, from the start (its own party face would
    // promise an emoji that a new task never gets).
    selectTaskIconButton->setIcon(avatar);

    ui::addSubview(this, baseHeader);
    ui::addSubview(this, scrollView);
    // contentView must be taken before the form views are added to it and before setupLayout pins
    // them to it.
    contentView = scrollView->contentView();
    for (QWidget* view : std::initializer_list<QWidget*>{taskIconLabel, selectTaskIconButton, taskNameLabel, taskNameInput,
                                                         taskDesLabel, taskDesInput, taskPromptLabel, taskPromptInput})
        ui::addSubview(contentView, view);
    ui::addSubview(this, discardButton);
    ui::addSubview(this, saveButton);
    // Constraints name other views, so they are made only after every view is in the hierarchy.
    setupLayout();
    // This runs last so an opened task's emoji and texts replace the defaults set above.
    updateTaskView();
}

void TaskEditViewController::setupLayout() {
    // Every offset below is in design units multiplied by this scale.
    const double s = designScale();
    using ui::layout;
    pinTopToTopMargin(baseHeader);
    // scrollView: across the view (a centred column on a wide one), from the header's bottom to
    // 16 above the Discard button
    widewindow::layoutColumn(scrollView, this);
    layout(scrollView).top().equalTo(baseHeader).bottom();
    layout(scrollView).bottom().equalTo(discardButton).top().offset(-16 * s);
    // (contentView: as wide as the scroll view and as high as the form, kept so by the scroll view)
    // taskIconLabel: leading 16, top 16
    layout(taskIconLabel).leading().equalTo(contentView).offset(16 * s);
    layout(taskIconLabel).top().equalTo(contentView).offset(16 * s);
    // selectTaskIconButton: leading 16, 15 below the icon title, 40 high
    layout(selectTaskIconButton).leading().equalTo(contentView).offset(16 * s);
    layout(selectTaskIconButton).top().equalTo(taskIconLabel).bottom().offset(15 * s);
    layout(selectTaskIconButton).height().equalTo(40 * s);
    // taskNameLabel: leading 16, 20 below the icon button
    layout(taskNameLabel).leading().equalTo(contentView).offset(16 * s);
    layout(taskNameLabel).top().equalTo(selectTaskIconButton).bottom().offset(20 * s);
    // taskNameInput: leading and trailing 16, 15 below its title, 40 high
    layout(taskNameInput).horizontalEdges().equalTo(contentView).inset(16 * s);
    layout(taskNameInput).top().equalTo(taskNameLabel).bottom().offset(15 * s);
    layout(taskNameInput).height().equalTo(40 * s);
    // taskDesLabel: leading 16, 20 below the name field
    layout(taskDesLabel).leading().equalTo(contentView).offset(16 * s);
    layout(taskDesLabel).top().equalTo(taskNameInput).bottom().offset(20 * s);
    // taskDesInput: leading and trailing 16, 15 below its title, 40 high
    layout(taskDesInput).horizontalEdges().equalTo(contentView).inset(16 * s);
    layout(taskDesInput).top().equalTo(taskDesLabel).bottom().offset(15 * s);
    layout(taskDesInput).height().equalTo(40 * s);
    // taskPromptLabel: leading 16, 20 below the description field
    layout(taskPromptLabel).leading().equalTo(contentView).offset(16 * s);
    layout(taskPromptLabel).top().equalTo(taskDesInput).bottom().offset(20 * s);
    // taskPromptInput: leading and trailing 16, 15 below its title, 16 above the content's bottom, 67 high
    layout(taskPromptInput).horizontalEdges().equalTo(contentView).inset(16 * s);
    layout(taskPromptInput).top().equalTo(taskPromptLabel).bottom().offset(15 * s);
    // Pinning the prompt to the content's bottom closes the vertical chain, which gives the
    // content its height and lets the form scroll.
    layout(taskPromptInput).bottom().equalTo(contentView).bottom().offset(-16 * s);
    layout(taskPromptInput).height().equalTo(67 * s);
    // discardButton: leading 16 in the form's column, on the bottom margin, 50 high, 0.444 of its width
    layout(discardButton).leading().equalTo(scrollView).offset(16 * s);
    layout(discardButton).bottom().equalTo(this).bottom().offset(-8 * s);
    layout(discardButton).height().equalTo(50 * s);
    // Each button is 0.444 of the column, so together they take 0.888 of it. At scale 1 in a
    // 400-wide column, each is 177.6 wide, and after the two 16 insets the gap between them is 400
    // − 355.2 − 32 = 12.8.
    layout(discardButton).width().equalTo(scrollView).multipliedBy(0.444);
    // saveButton: trailing 16 in the form's column, on the bottom margin, 50 high, 0.444 of its width
    layout(saveButton).trailing().equalTo(scrollView).offset(-16 * s);
    layout(saveButton).bottom().equalTo(this).bottom().offset(-8 * s);
    layout(saveButton).height().equalTo(50 * s);
    layout(saveButton).width().equalTo(scrollView).multipliedBy(0.444);
}

// Builds the text as it would be after the edit and counts its user-perceived characters against
// limit. location and length are in UTF-16 units, as QString indexes are.
bool TaskEditViewController::fitsLimit(const QString& current, int location, int length, const QString& replacement,
                                       std::int64_t limit) {
    // The range is clamped into the text so replace never gets an out-of-range position. For
    // example, on "abc" a location of 5 becomes 3 and a length of 2 becomes 0, so the replacement
    // is appended. A negative length becomes 0, so nothing is removed.
    const int start = std::clamp(location, 0, int(current.size()));
    const int count = std::clamp(length, 0, int(current.size()) - start);
    const QString after = QString(current).replace(start, count, replacement);
    return ui::graphemes::fitsLimit(after, limit);
}

void TaskEditViewController::setupFieldLimits() {
    // The limits are read when the key is pressed: a configuration that arrives while the screen
    // is open applies at once.
    auto& limits = viewModel->remoteManager.limitConfigPublisher;
    taskNameInput->textField->setShouldChange([&limits](const QString& current, ui::TextRange range, const QString& replacement) {
        return fitsLimit(current, range.location, range.length, replacement, limits.value().task_name);
    });
    // The description field is checked against the tutor_des limit.
    taskDesInput->textField->setShouldChange([&limits](const QString& current, ui::TextRange range, const QString& replacement) {
        return fitsLimit(current, range.location, range.length, replacement, limits.value().tutor_des);
    });
    // The prompt has no count check here because its length is bounded by setMaximumLength. This
    // hook only turns Return into "end editing".
    taskPromptInput->setShouldChange([view = taskPromptInput.get()](const QString&, ui::TextRange, const QString& replacement) {
        // Only a replacement that is exactly one newline is refused. Pasted text that contains
        // newlines among other characters still goes in.
        if (replacement != QStringLiteral("\n")) return true;
        view->clearFocus();  // the veto is the view's own: it runs only while the view lives
        return false;
    });
}

// For a new task this returns at once, so the inputs keep their placeholders and avatar keeps its
// default.
void TaskEditViewController::updateTaskView() {
    if (!taskModel) return;
    // avatar is set along with the button so that saving without picking keeps the opened task's
    // emoji.
    avatar = QString::fromStdString(taskModel->avatar);
    selectTaskIconButton->setIcon(avatar);
    taskNameInput->textField->setText(QString::fromStdString(taskModel->name));
    taskDesInput->textField->setText(QString::fromStdString(taskModel->description));
    taskPromptInput->setText(QString::fromStdString(taskModel->prompt));
}

void TaskEditViewController::setupRx() {
    BaseViewController::setupRx();
    setupNotificationPopup({}, whileAlive(this, [this] { handlePopupAccept(); }));
    // Each button gets the same pipeline: throttled taps, delivered on the main scheduler, with
    // the subscription held by disposeBag. The action receives the screen as a parameter.
    auto onTap = [this](ui::Button* button, std::function<void(TaskEditViewController&)> action) {
        ui::throttledTap(button).observeOn(Schedulers::main()).subscribe(whileAlive(this, [this, action](const Unit&) {
            action(*this);
        })).disposedBy(disposeBag);
    };
    // Back and Delete go through showConfirmPopup, which also drops focus from the three inputs.
    // Discard and the failed validation below set typePopup and show the popup directly, without
    // clearing focus.
    onTap(baseHeader->backButton, [](TaskEditViewController& screen) { screen.showConfirmPopup(NotificationPopupType::back); });
    onTap(baseHeader->deleteButton, [](TaskEditViewController& screen) { screen.showConfirmPopup(NotificationPopupType::delete_); });
    onTap(selectTaskIconButton, [](TaskEditViewController& screen) { screen.openEmojiPicker(); });
    onTap(discardButton, [](TaskEditViewController& screen) {
        screen.typePopup = NotificationPopupType::discard;
        screen.showNotificationPopup(NotificationPopupType::discard);
    });
    onTap(saveButton, [](TaskEditViewController& screen) {
        // Valid input saves and leaves the screen. Otherwise the validate popup is shown, and its
        // accept does nothing.
        if (screen.isInputValid()) return screen.saveTask();
        screen.typePopup = NotificationPopupType::validate;
        screen.showNotificationPopup(NotificationPopupType::validate);
    });
}

void TaskEditViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    showInterstitialAd();
    // This turns the back-swipe gesture off for this screen. The tutor list screen turns it back
    // on in its own viewDidAppear.
    if (navigationController()) navigationController()->setInteractivePopGestureEnabled(false);
}

// All three texts must be non-empty, though whitespace alone counts as filled. The icon is not
// checked because avatar always holds a value.
bool TaskEditViewController::isInputValid() const {
    return !taskNameInput->textField->text().isEmpty() && !taskDesInput->textField->text().isEmpty() &&
           !taskPromptInput->text().isEmpty();
}

void TaskEditViewController::saveTask() {
    TaskModel task;
    // An opened task keeps its id so updateTask can replace the entry with that id. A new task
    // gets a fresh uuid::upper() id.
    task.id = taskModel ? taskModel->id : uuid::upper();
    task.name = taskNameInput->textField->text().toStdString();
    task.avatar = avatar.toStdString();
    task.prompt = taskPromptInput->text().toStdString();
    task.description = taskDesInput->textField->text().toStdString();
    // The choice between update and add follows the same taskModel test as the id above.
    if (taskModel) viewModel->updateTask(task);
    else viewModel->addTask(task);
    popScreen();
}

void TaskEditViewController::showConfirmPopup(NotificationPopupType type) {
    taskNameInput->textField->clearFocus();
    taskDesInput->textField->clearFocus();
    taskPromptInput->clearFocus();
    typePopup = type;
    showNotificationPopup(type);
}

// typePopup holds the kind of the popup last shown, which is the one being accepted.
void TaskEditViewController::handlePopupAccept() {
    switch (typePopup) {
        case NotificationPopupType::delete_:
            // Delete while creating a task (no taskModel) returns without deleting and without
            // leaving the screen.
            if (!taskModel) return;
            // The task is removed through the model manager's editing list by the opened copy, not
            // by the form's current texts.
            viewModel->modelManager.deleteEditingTask(*taskModel);
            popScreen();
            return;
        case NotificationPopupType::back:
        case NotificationPopupType::discard:
            popScreen();
            return;
        case NotificationPopupType::validate:  // the popup is already hidden
        case NotificationPopupType::apiError:
        case NotificationPopupType::changeModel:
            return;
    }
}

void TaskEditViewController::popScreen() {
    // Without a navigation controller nothing happens and the screen stays.
    if (navigationController()) navigationController()->popViewController(true);
}

// Titles are made only for the categories passed in; a category listed twice still gets one entry.
std::map<EmojiCategory, QString> TaskEditViewController::pickerCategoryTitles(const std::vector<EmojiCategory>& categories) {
    std::map<EmojiCategory, QString> titles;
    for (EmojiCategory category : categories) {
        switch (category) {
            case EmojiCategory::smileysAndEmotion: titles[category] = QStringLiteral("Smileys & Emotion"); break;
            case EmojiCategory::peopleAndBody: titles[category] = QStringLiteral("People & Body"); break;
            case EmojiCategory::animalsAndNature: titles[category] = QStringLiteral("Animals & Nature"); break;
            case EmojiCategory::foodAndDrink: titles[category] = QStringLiteral("Food & Drink"); break;
            case EmojiCategory::travelAndPlaces: titles[category] = QStringLiteral("Travel & Places"); break;
            case EmojiCategory::activities: titles[category] = QStringLiteral("Activities"); break;
            case EmojiCategory::objects: titles[category] = QStringLiteral("Objects"); break;
            case EmojiCategory::symbols: titles[category] = QStringLiteral("Symbols"); break;
            case EmojiCategory::flags: titles[category] = QStringLiteral("Flags"); break;
        }
    }
    return titles;
}

void TaskEditViewController::openEmojiPicker() {
    EmojiPickerConfiguration configuration;
    configuration.displaySearchBar = true;
    configuration.displayRandomButton = false;
    configuration.displayResetButton = false;
    configuration.displayCloseButton = true;
    configuration.displayToolbar = true;
    configuration.previewOnLongPress = true;
    // Every category is offered, and its titles come from the same list, so each shown category
    // has a title.
    configuration.categories = {allEmojiCategories.begin(), allEmojiCategories.end()};
    configuration.offerSkinTones = true;
    // The picker opens at the stored skin tone, and emojiPickerDidChangeSkinTone saves any change.
    // As a result, the next picker opens at the last tone chosen.
    configuration.selectedSkinTone = viewModel->emojiSkinTone();
    configuration.defaultSkinTone = EmojiSkinTone::dark;

    EmojiPickerTexts texts;
    texts.searchPlaceholder = QStringLiteral("Search");
    texts.searchResultsTitle = QStringLiteral("Search results");
    texts.noResultsTitle = QStringLiteral("No emoji found");
    texts.randomButtonTitle = QStringLiteral("Random");
    texts.categoryTitles = pickerCategoryTitles(configuration.categories);

    EmojiPickerAppearance appearance;
    appearance.sheetBackground = AppColor::popupBackground;
    appearance.fieldBackground = AppColor::surface;
    appearance.primaryText = AppColor::primaryText;
    appearance.secondaryText = AppColor::secondaryText;
    appearance.placeholder = AppColor::placeholder;
    appearance.separator = AppColor::separator;
    appearance.accent = AppColor::accent;
    QColor highlight = AppColor::accent;
    // An alpha of 38 out of 255 makes the highlight the accent colour at about 15% opacity.
    highlight.setAlpha(38);
    appearance.highlight = highlight;
    appearance.font = appFont(14, FontWeight::regular);

    auto* picker = new EmojiPickerViewController(configuration, texts, appearance);
    // With this screen as the delegate, a pick comes back through emojiPickerDidSelect, and the
    // picker closes afterwards because emojiPickerShouldDismissAfterSelection returns true.
    picker->setDelegate(this);
    present(picker, true);
}

void TaskEditViewController::emojiPickerDidSelect(EmojiPickerViewController&, const std::optional<EmojiPick>& emoji) {
    // When the picker reports no emoji, avatar and the icon stay as they were.
    if (!emoji) return;
    avatar = emoji->text;
    selectTaskIconButton->setIcon(avatar);
}

void TaskEditViewController::emojiPickerDidChangeSkinTone(EmojiPickerViewController&, EmojiSkinTone tone) {
    viewModel->saveEmojiSkinTone(tone);
}
