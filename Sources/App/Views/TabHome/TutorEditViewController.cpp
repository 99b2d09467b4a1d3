/*
 * The editor form for one tutor. setupViews builds and styles the fields, the task grid and the
 * buttons, and setupLayout pins them in place; setupRx then wires the taps and the shared working
 * task list. Each emission of that list replaces taskEditList, reruns updateTutorView and reloads
 * the grid, which numberOfItems and cellForItem feed. Opening a tutor seeds the working list with
 * the tutor's own tasks, the task screens pushed from here change it, and Save writes the typed
 * texts and that list back through the model manager. Every popup's accept comes back through
 * handlePopupAccept, which acts on typePopup, so typePopup is set before each popup is shown.
 */
#include "TutorEditViewController.h"

#include "TabHomeViewModel.h"
#include "TaskDragViewController.h"
#include "TaskEditViewController.h"

#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Views/Cell/Task/TaskCell.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/CreateButton.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/WideWindow.h"
#include "Views/Components/FormInputStyle.h"
#include "Views/Components/InputTextFieldView.h"
#include "Views/Components/TitleRequiredView.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Widgets/Graphemes.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"

#include <QApplication>
#include <QEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
// The flow item size and taskGridHeight both use this height, so the grid's computed height
// matches its rows.
constexpr double taskCellHeight = 155;  // points
constexpr double taskSpacing = 12;      // points

// Discard and Save share this title style: 18-point bold in the primary text colour, with no
// underline and the font's own kerning.
ui::AttributedString buttonTitle(const QString& text) {
    return ui::AttributedString(text, {.font = appFont(18, FontWeight::bold), .color = AppColor::primaryText,
                                       .underline = false, .kerning = std::nullopt});
}

// Remote limits are 64-bit, but the text views take an int, so out-of-range values are pinned to
// [0, INT32_MAX]. For example, -5 gives 0 and 5,000,000,000 gives 2147483647.
int clampedLimit(std::int64_t limit) { return int(std::clamp<std::int64_t>(limit, 0, INT32_MAX)); }
}  // namespace

TutorEditViewController::TutorEditViewController(QWidget* parent)
    : BaseViewController(parent), viewModel(TabHomeViewModel::shared()) {}

double TutorEditViewController::taskGridHeight(std::size_t taskCount) {
    // The integer division runs before the conversion, so a count rounds up to whole rows. Three
    // tasks give (3 + 1) / 2 = 2 rows, and 2 × 155 + 1 × 12 = 322 points.
    const double rows = double((taskCount + 1) / 2);
    const double height = rows * taskCellHeight + (rows - 1) * taskSpacing;
    // With no tasks there are 0 rows, and the formula gives -12, so the height floors at 0.
    return height > 0 ? height : 0;
}

void TutorEditViewController::setupViews() {
    BaseViewController::setupViews();
    baseHeader->configure(HeaderType::tutorEdit);
    baseHeader->leadingLabel->setText(QStringLiteral("Tutors"));

    // The description and prompt limits are read once, here. The name limit is read again on every
    // keystroke in shouldChangeName.
    const LimitConfigModel limits = viewModel->remoteManager.limitConfigPublisher.value();
    const double s = designScale();
    scrollView->setShowsVerticalScrollIndicator(false);
    tutorNameLabel->titleLabel->setText(QStringLiteral("Name"));
    tutorDesLabel->titleLabel->setText(QStringLiteral("Description"));
    tutorPromptLabel->titleLabel->setText(QStringLiteral("System Prompt"));

    tutorNameInput->configure(QStringLiteral("Ex: English Tutor"), 10);
    // The name veto builds the text that would result and accepts it only if it fits the current
    // name limit. whileAlive keeps the callback from reaching a destroyed controller.
    tutorNameInput->textField->setShouldChange(whileAlive(this, [this](const QString& current, ui::TextRange range, const QString& text) {
        return shouldChangeName(current, range.location, range.length, text);
    }));
    // The return key leaves the description and the prompt; it is never typed into them. The
    // veto is the view's own, so it runs only while the view lives.
    auto returnEndsEditing = [](ui::TextView* view) {
        // The veto captures the text view's raw pointer and passes every replacement except a lone
        // newline.
        return [view](const QString&, ui::TextRange, const QString& replacement) {
            if (replacement != QStringLiteral("\n")) return true;
            view->clearFocus();
            return false;
        };
    };
    applyFormInputStyle(tutorDesInput, QStringLiteral("Ex: An English tutor"));
    tutorDesInput->setMaximumLength(clampedLimit(limits.tutor_des));
    tutorDesInput->setMinimumTextHeight(52 * s);
    tutorDesInput->setShouldChange(returnEndsEditing(tutorDesInput));
    applyFormInputStyle(tutorPromptInput, QStringLiteral("Ex: You are a helpful assistant"));
    tutorPromptInput->setMaximumLength(clampedLimit(limits.tutor_base_prompt));
    tutorPromptInput->setMinimumTextHeight(67 * s);
    tutorPromptInput->setShouldChange(returnEndsEditing(tutorPromptInput));

    taskLabel->setText(QStringLiteral("Tasks"));
    taskLabel->setTextColor(AppColor::titleText);
    taskLabel->setFont(appFont(16, FontWeight::bold));
    editTaskButton->setSymbol(QStringLiteral("square.and.pencil"), 20, ui::SymbolWeight::medium);
    editTaskButton->setTintColor(AppColor::primaryText);
    editTaskButton->setBackgroundColor(Qt::transparent);
    editTaskButton->setCornerRadius(0);
    editTaskButton->setClipsToBounds(true);
    editTaskButton->setAccessibleName(QStringLiteral("Edit tasks"));

    ui::FlowLayout flow;
    flow.direction = ui::ScrollDirection::vertical;
    flow.minimumLineSpacing = taskSpacing;
    flow.minimumInteritemSpacing = taskSpacing;
    // The 44 subtracted is the grid's two unscaled 16-point insets plus the 12-point gap, so two
    // cells fill a row.
    flow.itemSize = QSizeF((ui::Screen::shared().width() - 44) / 2, taskCellHeight);
    taskCollectionView->setFlowLayout(flow);
    taskCollectionView->registerCell<TaskCell>();
    widewindow::keepTwoColumns(taskCollectionView);
    // The controller is the grid's data source, through numberOfItems and cellForItem below.
    taskCollectionView->setDataSource(this);
    taskCollectionView->setBackgroundColor(Qt::transparent);
    taskCollectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    taskCollectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid never scrolls: the wheel over it scrolls the form.
    taskCollectionView->viewport()->installEventFilter(this);

    createTaskButton->createLabel->setText(QStringLiteral("Create task"));
    createTaskButton->createLabel->setTextColor(AppColor::placeholder);

    // Discard and Save get the same surface background and a corner radius of 25 × scale, which
    // makes 50-point-high buttons fully rounded.
    for (ui::Button* button : {discardButton.get(), saveButton.get()}) {
        button->setBackgroundColor(AppColor::surface);
        button->setCornerRadius(25 * s);
        button->setClipsToBounds(true);
    }
    discardButton->setAttributedTitle(buttonTitle(QStringLiteral("Discard")));
    saveButton->setAttributedTitle(buttonTitle(QStringLiteral("Save")));

    ui::addSubview(this, baseHeader);
    ui::addSubview(this, scrollView);
    for (QWidget* view : std::initializer_list<QWidget*>{tutorNameLabel, tutorNameInput, tutorDesLabel, tutorDesInput,
                                                         tutorPromptLabel, tutorPromptInput, taskLabel, editTaskButton,
                                                         taskCollectionView, createTaskButton})
        ui::addSubview(contentView, view);
    ui::addSubview(this, discardButton);
    ui::addSubview(this, saveButton);
    // Layout runs only after every view is in the hierarchy, because the constraints relate the
    // views to one another.
    setupLayout();

    if (tutorModel) {
        // The working list starts as the tutor's own tasks; its emission reaches the subscription
        // in setupRx, which fills taskEditList and the grid.
        viewModel->modelManager.taskEditListPublisher.accept(tutorModel->taskList);
        // This direct call shows the texts and the read-only state at once. The task-dependent
        // parts are redone when the list emission arrives.
        updateTutorView();
    }
}

void TutorEditViewController::setupLayout() {
    const double s = designScale();
    using ui::layout;
    pinTopToTopMargin(baseHeader);
    // scroll view: across the view (a centred column on a wide one), from the header's bottom to
    // the view's bottom
    widewindow::layoutColumn(scrollView, this);
    layout(scrollView).top().equalTo(baseHeader).bottom();
    // The constraint is kept so updateTutorView can set its constant: 0 for a system tutor and 16
    // × scale otherwise.
    scrollViewBottomConstraint = layout(scrollView).bottom().equalTo(this);
    // name title: 16 in, 16 below the top
    layout(tutorNameLabel).leading().equalTo(contentView).leading().offset(16 * s);
    layout(tutorNameLabel).top().equalTo(contentView).top().offset(16 * s);
    // name field: 16 in at both sides, 15 below its title, 40 high
    layout(tutorNameInput).horizontalEdges().equalTo(contentView).inset(16 * s);
    layout(tutorNameInput).top().equalTo(tutorNameLabel).bottom().offset(15 * s);
    layout(tutorNameInput).height().equalTo(40 * s);
    // description title: 16 in, 20 below the name field
    layout(tutorDesLabel).leading().equalTo(contentView).leading().offset(16 * s);
    layout(tutorDesLabel).top().equalTo(tutorNameInput).bottom().offset(20 * s);
    // description: 16 in at both sides, 15 below its title, 52 high
    layout(tutorDesInput).horizontalEdges().equalTo(contentView).inset(16 * s);
    layout(tutorDesInput).top().equalTo(tutorDesLabel).bottom().offset(15 * s);
    layout(tutorDesInput).height().equalTo(52 * s);
    // prompt title: 16 in, 20 below the description
    layout(tutorPromptLabel).leading().equalTo(contentView).leading().offset(16 * s);
    layout(tutorPromptLabel).top().equalTo(tutorDesInput).bottom().offset(20 * s);
    // prompt: 16 in at both sides, 15 below its title, 67 high
    layout(tutorPromptInput).horizontalEdges().equalTo(contentView).inset(16 * s);
    layout(tutorPromptInput).top().equalTo(tutorPromptLabel).bottom().offset(15 * s);
    layout(tutorPromptInput).height().equalTo(67 * s);
    // "Tasks": 16 in, level with the edit button
    layout(taskLabel).leading().equalTo(contentView).leading().offset(16 * s);
    layout(taskLabel).centerY().equalTo(editTaskButton);
    // edit button: 16 in from the right, 20 below the prompt, its image's size
    layout(editTaskButton).trailing().equalTo(contentView).trailing().offset(-16 * s);
    layout(editTaskButton).top().equalTo(tutorPromptInput).bottom().offset(20 * s);
    // grid: 16 points in at both sides, 20 below the edit button, its height from the task count
    layout(taskCollectionView).horizontalEdges().equalTo(contentView).inset(16);
    layout(taskCollectionView).top().equalTo(editTaskButton).bottom().offset(20 * s);
    // The grid never scrolls, so its full height has to be part of the form. It starts at 0, and
    // updateTutorView sets it from the task count.
    taskGridHeightConstraint = layout(taskCollectionView).height().equalTo(0);
    // create button: 20 below the grid, 16 in at both sides, 16 above the content's bottom, 163 high
    layout(createTaskButton).top().equalTo(taskCollectionView).bottom().offset(20 * s);
    layout(createTaskButton).horizontalEdges().equalTo(contentView).inset(16 * s);
    // The constraint is kept for updateTutorView: the offset is -56 × scale when there are tasks
    // and 0 when the list is empty.
    createTaskBottomConstraint = layout(createTaskButton).bottom().equalTo(contentView).bottom().offset(-16 * s);
    // The constraint is kept so a system tutor can collapse the create button to zero height.
    createTaskHeightConstraint = layout(createTaskButton).height().equalTo(163 * s);
    // Discard and Save: 16 in at either side of the form, on the bottom margin, 50 high, 0.444 of
    // its width
    const double bottomMargin = 8;
    layout(discardButton).leading().equalTo(scrollView).leading().offset(16 * s);
    layout(discardButton).bottom().equalTo(this).bottom().offset(-bottomMargin);
    // The constraint is kept so updateTutorView can collapse Discard to zero height for a system
    // tutor; the same applies to Save below.
    discardHeightConstraint = layout(discardButton).height().equalTo(50 * s);
    // Each button takes 0.444 of the scroll view's width, so the two leave 11.2% between them. On
    // a 375-point-wide form, each is about 166.5 points.
    layout(discardButton).width().equalTo(scrollView).width().multipliedBy(0.444);
    layout(saveButton).trailing().equalTo(scrollView).trailing().offset(-16 * s);
    layout(saveButton).bottom().equalTo(this).bottom().offset(-bottomMargin);
    saveHeightConstraint = layout(saveButton).height().equalTo(50 * s);
    layout(saveButton).width().equalTo(scrollView).width().multipliedBy(0.444);
}

void TutorEditViewController::setupRx() {
    BaseViewController::setupRx();
    // The accept callback routes to handlePopupAccept; the other callback does nothing.
    setupNotificationPopup([] {}, whileAlive(this, [this] { handlePopupAccept(); }));
    // Taps are throttled, delivered on the main scheduler, dropped once the controller is gone and
    // disposed with disposeBag. The action receives the controller by reference, so the bound
    // lambdas capture nothing.
    auto bind = [this](const ui::Button* button, std::function<void(TutorEditViewController&)> action) {
        ui::throttledTap(button)
            .observeOn(Schedulers::main())
            .subscribe(whileAlive(this, [this, action](const Unit&) { action(*this); }))
            .disposedBy(disposeBag);
    };
    bind(baseHeader->backButton, [](TutorEditViewController& s) { s.backButtonTapped(); });
    bind(baseHeader->deleteButton, [](TutorEditViewController& s) { s.deleteButtonTapped(); });
    bind(editTaskButton, [](TutorEditViewController& s) { s.pushController(s.makeTaskDragViewController()); });
    bind(createTaskButton, [](TutorEditViewController& s) { s.pushController(s.makeTaskEditViewController()); });
    // Discard asks first; setting typePopup makes an accept pop the screen.
    bind(discardButton, [](TutorEditViewController& s) {
        s.typePopup = NotificationPopupType::discard;
        s.showNotificationPopup(NotificationPopupType::discard);
    });
    bind(saveButton, [](TutorEditViewController& s) { s.saveButtonTapped(); });
    viewModel->modelManager.taskEditListPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const std::vector<TaskModel>& tasks) {
            // Every emission replaces the local copy before the view is updated, so the grid
            // height, the edit button and the cells all use the same list.
            taskEditList = tasks;
            updateTutorView();
            taskCollectionView->reloadData();
        }))
        .disposedBy(disposeBag);
}

void TutorEditViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    showInterstitialAd();
    // The swipe back is off here, so leaving the editor goes through the header's back button and
    // its popup.
    if (auto* navigation = navigationController()) navigation->setInteractivePopGestureEnabled(false);
}

void TutorEditViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // The fields lose focus before the screen goes, so no field keeps editing in a hidden view.
    endEditingInputs();
}

bool TutorEditViewController::eventFilter(QObject* watched, QEvent* event) {
    // isBuilt is checked first, so the filter does not reach for a grid that setupViews has not
    // made yet.
    if (taskCollectionView.isBuilt() && watched == taskCollectionView->viewport() && event->type() == QEvent::Wheel) {
        // The wheel event is sent on to the form's viewport, and returning true stops the grid
        // from handling it too.
        QApplication::sendEvent(scrollView->viewport(), event);
        return true;
    }
    return BaseViewController::eventFilter(watched, event);
}

void TutorEditViewController::updateTutorView() {
    // Without a tutor nothing is filled, and the layout keeps its setup values.
    if (!tutorModel) return;
    const bool isSystem = tutorModel->isSystem;
    const double s = designScale();
    // The reorder button shows only for a user tutor that has at least one task.
    editTaskButton->setHidden(taskEditList.empty() || isSystem);
    // The texts come from the tutor once: what the person typed outlives later task changes.
    if (!textsFilled) {
        textsFilled = true;
        tutorNameInput->textField->setText(QString::fromStdString(tutorModel->name));
        tutorDesInput->setText(QString::fromStdString(tutorModel->description));
        tutorPromptInput->setText(QString::fromStdString(tutorModel->basePrompt));
    }
    // A system tutor's name field is locked twice: the wrapper takes no interaction, and the field
    // itself is read-only.
    tutorNameInput->setUserInteractionEnabled(!isSystem);
    tutorNameInput->textField->setReadOnly(isSystem);
    tutorDesInput->setReadOnly(isSystem);
    tutorPromptInput->setReadOnly(isSystem);
    // showReadOnly only sets fixed properties, so running it on every list emission is harmless.
    if (isSystem) showReadOnly();
    baseHeader->deleteButton->setHidden(isSystem);

    scrollViewBottomConstraint.setConstant(isSystem ? 0 : 16 * s);
    // With tasks, the create button ends 56 × scale above the content's bottom. With no tasks, it
    // sits right on the content's bottom.
    createTaskBottomConstraint.setConstant(taskEditList.empty() ? 0 : -56 * s);
    // A system tutor has no create, Discard or Save, so those heights drop to 0 and the views are
    // hidden, leaving no empty space.
    createTaskHeightConstraint.setConstant(isSystem ? 0 : 163 * s);
    createTaskButton->setHidden(isSystem);
    discardHeightConstraint.setConstant(isSystem ? 0 : 50 * s);
    saveHeightConstraint.setConstant(isSystem ? 0 : 50 * s);
    discardButton->setHidden(isSystem);
    saveButton->setHidden(isSystem);
    // For example, 5 tasks give 3 rows: 3 × 155 + 2 × 12 = 489 points.
    taskGridHeightConstraint.setConstant(taskGridHeight(taskEditList.size()));
    // The content size is recomputed after the constraint changes, so the scroll range follows the
    // new heights.
    scrollView->updateContentSize();
}

void TutorEditViewController::showReadOnly() {
    // Nothing here can be changed, so nothing says it is needed, takes a caret or the I-beam,
    // and the text is drawn in the secondary colour.
    for (TitleRequiredView* title : {tutorNameLabel.get(), tutorDesLabel.get(), tutorPromptLabel.get()})
        title->requiredLabel->setHidden(true);
    tutorNameInput->textField->setFocusPolicy(Qt::NoFocus);
    tutorNameInput->textField->setTextColor(AppColor::secondaryText);
    for (ui::TextView* text : {tutorDesInput.get(), tutorPromptInput.get()}) {
        text->setFocusPolicy(Qt::NoFocus);
        text->viewport()->setCursor(Qt::ArrowCursor);
        text->setTextColor(AppColor::secondaryText);
    }
}

bool TutorEditViewController::shouldChangeName(const QString& current, int location, int length,
                                               const QString& replacement) const {
    // The text that would result is built by splicing the replacement into the current text. For
    // example, "Tutor" with location 5, length 0 and "s" gives "Tutors". A paste is judged as a
    // whole this way.
    const QString result = QString(current).replace(location, length, replacement);
    const std::int64_t limit = viewModel->remoteManager.limitConfigPublisher.value().tutor_name;
    // The limit is read from the current remote config on each call, and ui::graphemes::fitsLimit
    // decides whether the result fits.
    return ui::graphemes::fitsLimit(result, limit);
}

void TutorEditViewController::endEditingInputs() {
    tutorNameInput->textField->clearFocus();
    tutorDesInput->clearFocus();
    tutorPromptInput->clearFocus();
}

void TutorEditViewController::backButtonTapped() {
    // With no tutor, or a read-only system tutor, there is nothing to lose, so the screen pops
    // without asking.
    if (!tutorModel || tutorModel->isSystem) {
        if (auto* navigation = navigationController()) navigation->popViewController(true);
        return;
    }
    endEditingInputs();
    typePopup = NotificationPopupType::back;
    showNotificationPopup(NotificationPopupType::back);
}

void TutorEditViewController::deleteButtonTapped() {
    endEditingInputs();
    typePopup = NotificationPopupType::delete_;
    showNotificationPopup(NotificationPopupType::delete_);
}

void TutorEditViewController::handlePopupAccept() {
    auto* navigation = navigationController();
    switch (typePopup) {
        case NotificationPopupType::back:
        case NotificationPopupType::discard:
            if (navigation) navigation->popViewController(true);
            break;
        case NotificationPopupType::delete_:
            // Without a tutor, nothing is deleted and the screen stays.
            if (!tutorModel) return;
            // The tutor's history is removed before the tutor itself is deleted.
            viewModel->modelManager.removeTutorHistory(tutorModel->id);
            viewModel->modelManager.deleteTutor(*tutorModel);
            if (navigation) navigation->popViewController(true);
            break;
        case NotificationPopupType::validate:
            // A validation popup only closes, so the person stays on the form to fill the empty
            // field.
            hideNotificationPopup();
            break;
        case NotificationPopupType::apiError:
        case NotificationPopupType::changeModel:
            break;
    }
}

void TutorEditViewController::saveButtonTapped() {
    const std::string name = tutorNameInput->textField->text().toStdString();
    const std::string description = tutorDesInput->text().toStdString();
    const std::string basePrompt = tutorPromptInput->text().toStdString();
    // The fields are not trimmed, so text made only of spaces counts as filled.
    if (name.empty() || description.empty() || basePrompt.empty()) {
        typePopup = NotificationPopupType::validate;
        showNotificationPopup(NotificationPopupType::validate);
        return;
    }
    // Without a tutor, a valid form saves nothing and the screen stays.
    if (!tutorModel) return;
    auto& manager = viewModel->modelManager;
    // The tasks come from the shared working list, which the task screens pushed from here may
    // have changed.
    const std::vector<TaskModel> tasks = manager.taskEditListPublisher.value();
    std::vector<std::string> removed;
    // Tasks the tutor had that are missing from the working list lose their history. For example,
    // original {a, b, c} and working {a, c, d} give removed {b}; the new task d is not touched.
    for (const TaskModel& task : tutorModel->taskList) {
        const bool kept = std::any_of(tasks.begin(), tasks.end(), [&](const TaskModel& t) { return t.id == task.id; });
        if (!kept) removed.push_back(task.id);
    }
    if (!removed.empty()) manager.removeTaskHistory(removed);

    // The copy starts from the opened tutor, so its id and the fields not edited here carry over,
    // and tutorModel itself stays unchanged.
    TutorModel saved = *tutorModel;
    saved.name = name;
    saved.description = description;
    saved.basePrompt = basePrompt;
    saved.taskList = tasks;
    const auto stored = viewModel->remoteManager.allTutorListPublisher.value();
    const bool exists = std::any_of(stored.begin(), stored.end(), [&](const TutorModel& t) { return t.id == saved.id; });
    // A tutor already in the stored list is updated; otherwise it is added, as a new draft is.
    if (exists) manager.updateTutor(saved);
    else manager.addTutor(saved);
    if (auto* navigation = navigationController()) navigation->popViewController(true);
}

void TutorEditViewController::pushController(ui::ViewController* controller) {
    auto* navigation = navigationController();
    // The navigation controller is looked up first; a null screen pushes nothing.
    if (!controller) return;
    if (!navigation) {
        // The screen was never handed over, so it is deleted here rather than leaked.
        delete controller;
        return;
    }
    navigation->pushViewController(controller, true);
}

ui::ViewController* TutorEditViewController::makeTaskDragViewController() {
    // A set factory replaces the default screen.
    return makeTaskDragScreen ? makeTaskDragScreen() : new TaskDragViewController();
}

ui::ViewController* TutorEditViewController::makeTaskEditViewController() {
    // nullopt asks the factory for an editor with no task, that is, a new one.
    return makeTaskEditScreen ? makeTaskEditScreen(std::nullopt) : new TaskEditViewController();
}

// The grid has one section, sized from the local copy of the working list.
int TutorEditViewController::numberOfItems(ui::CollectionView&, int) { return int(taskEditList.size()); }

ui::CollectionViewCell* TutorEditViewController::cellForItem(ui::CollectionView& grid, const ui::IndexPath& indexPath) {
    auto* cell = grid.dequeueCell<TaskCell>();
    // If no TaskCell can be dequeued, a plain empty cell keeps the grid going.
    if (!cell) return new ui::CollectionViewCell();
    // A row outside the list leaves the dequeued cell unconfigured.
    if (indexPath.row >= 0 && indexPath.row < int(taskEditList.size())) cell->configure(taskEditList[indexPath.row]);
    return cell;
}
