/*
 * Runs the tutor list screen and the AI tutor creation started from it. setupViews builds a
 * reorderable table under the header, and setupRx replaces tutorList with every published tutor
 * list. A drag reorders tutorList in place, and the drop saves the whole list through the view
 * model. Creation runs from startTutorCreation to checkAccessTokenAndCreate, then either through
 * fetchAccessToken and handleTutorTokenResult or straight to sendTutorRequest, and ends in
 * handleTutorReply. That last step opens the draft in the editor or shows the error popup.
 * isAccessToken, timeGen and tutorIdea carry one attempt's state across these steps.
 */
#include "TutorDragViewController.h"

#include "TabHomeViewModel.h"
#include "TutorEditViewController.h"

#include "Models/ErrorModel.h"
#include "Services/AnalyticService.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Cell/Tutor/TutorDragCell.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/WideWindow.h"
#include "Views/Chat/ChatRequestFlow.h"

#include "Dispatch/Clock.h"
#include "Dispatch/Schedulers.h"
#include "Dispatch/CallerGuard.h"
#include "Foundation/Log.h"
#include "Widgets/Graphemes.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"

TutorDragViewController::TutorDragViewController(QWidget* parent)
    : BaseViewController(parent), viewModel(TabHomeViewModel::shared()) {}

void TutorDragViewController::setupViews() {
    BaseViewController::setupViews();
    baseHeader->configure(HeaderType::tutorDrag);
    baseHeader->leadingLabel->setText(QStringLiteral("Tutors"));

    tutorTableView->registerCell<TutorDragCell>();
    tutorTableView->setContentInsets(8 * designScale(), 0);
    tutorTableView->setDataSource(this);
    tutorTableView->setReorderEnabled(true);
    tutorTableView->setBackgroundColor(Qt::transparent);
    tutorTableView->setShowsVerticalScrollIndicator(false);
    tutorTableView->setEstimatedRowHeight(72 * designScale());

    ui::addSubview(this, baseHeader);
    pinTopToTopMargin(baseHeader);
    ui::addSubview(this, tutorTableView);
    // table: across the view (a centred column on a wide one), bottom on the view, top on the
    // header's bottom
    widewindow::layoutColumn(tutorTableView, this);
    ui::layout(tutorTableView).bottom().equalTo(this);
    ui::layout(tutorTableView).top().equalTo(baseHeader).bottom();
    addErrorPopup();

    // On arrival the popup opens after 0.8, against 0.1 for the plus button.
    if (isStartCreate) openCreatePopup(0.8);
}

void TutorDragViewController::setupRx() {
    BaseViewController::setupRx();
    setupErrorPopup();
    setupTutorCreatePopup(whileAlive(this, [this] { startTutorCreation(); }));
    baseHeader->backButton->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) {
            if (navigationController()) navigationController()->popViewController(true);
        }))
        .disposedBy(disposeBag);
    baseHeader->plusButton->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) { openCreatePopup(0.1); }))
        .disposedBy(disposeBag);
    viewModel->remoteManager.allTutorListPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const std::vector<TutorModel>& list) {
            // Each publication replaces the rows wholesale, even during a drag; moveRow's bounds
            // check covers that case.
            tutorList = list;
            tutorTableView->reloadData();
        }))
        .disposedBy(disposeBag);
}

void TutorDragViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    showInterstitialAd();
    if (auto* navigation = navigationController()) navigation->setInteractivePopGestureEnabled(true);
}

void TutorDragViewController::openCreatePopup(double delay) {
    Schedulers::main()->scheduleAfter(delay, whileAlive(this, [this] {
        showTutorCreatePopup();
        // Focusing the input lets typing start as soon as the popup shows.
        tutorCreatePopup->inputTextField->setFocus();
    }));
}

int TutorDragViewController::numberOfRows(ui::TableView&, int) { return int(tutorList.size()); }

void TutorDragViewController::configure(TutorDragCell* cell, const TutorModel& tutor) const {
    cell->setBackgroundColor(AppColor::popupBackground);
    cell->setSelectedBackgroundColor(QColor());
    const QString name = QString::fromStdString(tutor.name);
    // The icon shows the name's first user-perceived character, so a name starting with an emoji
    // or an accented letter keeps it whole.
    cell->tutorIconLabel->setText(ui::graphemes::prefix(name, 1));
    cell->tutorNameLabel->setText(name);
}

ui::TableViewCell* TutorDragViewController::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto* cell = table.dequeueCell<TutorDragCell>();
    // If no TutorDragCell can be dequeued, a plain cell is returned so the table still gets a row.
    if (!cell) return new ui::TableViewCell();
    if (indexPath.row >= 0 && indexPath.row < int(tutorList.size())) configure(cell, tutorList[indexPath.row]);
    return cell;
}

void TutorDragViewController::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= int(tutorList.size())) return;
    // The row is copied, so the editor gets its own tutor and a later list replacement cannot
    // change it.
    const TutorModel tutor = tutorList[indexPath.row];
    openTutorEditor(tutor);
}

void TutorDragViewController::willBeginReordering(ui::TableView&, const ui::IndexPath&, ui::TableViewCell* cell) {
    if (cell) cell->setBackgroundColor(AppColor::popupBackground);
}

void TutorDragViewController::moveRow(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) {
    // A published list may have replaced the rows during the drag: a move that no longer fits
    // the list is dropped.
    const int count = int(tutorList.size());
    if (from.row < 0 || from.row >= count || to.row < 0 || to.row >= count) return;
    // The move works by removing and inserting. For example, [A,B,C] moved from 0 to 2 becomes
    // [B,C] and then [B,C,A]. Because to < count was checked before the erase, the insert position
    // is at most the new size.
    TutorModel moved = std::move(tutorList[from.row]);
    tutorList.erase(tutorList.begin() + from.row);
    tutorList.insert(tutorList.begin() + to.row, std::move(moved));
}

void TutorDragViewController::didEndReordering(ui::TableView& table) {
    // Visible rows are restyled after the drop so their colours match again.
    for (const ui::IndexPath& path : table.indexPathsForVisibleRows()) {
        if (auto* cell = table.cellForRow(path)) {
            cell->setBackgroundColor(AppColor::popupBackground);
            cell->setSelectedBackgroundColor(QColor());
        }
    }
    // The order is saved once per drag, at the drop, not on each intermediate move.
    viewModel->saveTutorList(tutorList);
}

void TutorDragViewController::openTutorEditor(const TutorModel& tutor) {
    auto* navigation = navigationController();
    if (!navigation) return;
    auto* editor = new TutorEditViewController();
    editor->tutorModel = tutor;
    editor->hidesBottomBarWhenPushed = true;
    navigation->pushViewController(editor, true);
}

void TutorDragViewController::startTutorCreation() {
    // The sentence is copied so a renewal retry resends the same text even if the popup's text
    // changes.
    tutorIdea = tutorIdeaText;
    // timeGen marks the start of this attempt; every outcome below logs the elapsed time from it.
    timeGen = Clock::shared()->now();
    checkAccessTokenAndCreate();
}

void TutorDragViewController::checkAccessTokenAndCreate() {
    // The check decides at once: its continuations run before it returns.
    BaseViewModel::checkAccessToken(
        BaseViewModel::tokenCheckNow(), viewModel, [] {}, isAccessToken,
        [this](std::int64_t now) { fetchAccessToken(now); },
        [this] { sendTutorRequest(); });
}

void TutorDragViewController::fetchAccessToken(std::int64_t now) {
    // The token is stored even if this screen has gone meanwhile; only the result is dropped.
    ChatRequestFlow::fetchAccessToken(viewModel, viewModel->userDefault.authenConfig().clientId, now, this,
                                      [this](bool success) { handleTutorTokenResult(success); });
}

void TutorDragViewController::handleTutorTokenResult(bool success) {
    if (!success) {
        // On a failed token fetch, the popup closes, the renewal flag resets for the next
        // creation, and the error popup shows.
        BaseViewModel::logApiTime(timeGen);
        hideTutorCreatePopup();
        isAccessToken = false;
        showErrorPopup();
        return;
    }
    oxulog::line(std::string("===========> isAccessToken ") + (isAccessToken ? "true" : "false"));
    sendTutorRequest();
}

void TutorDragViewController::sendTutorRequest() {
    viewModel->generateTutor(tutorIdea, this, [this](Result<TutorModel> result) { handleTutorReply(result); });
}

void TutorDragViewController::handleTutorReply(const Result<TutorModel>& result) {
    hideTutorCreatePopup();
    if (result.ok()) {
        AnalyticService::logEvent(Event::api_success, Json{{"value", "chat"}});
        BaseViewModel::logApiTime(timeGen);
        // The renewal flag is cleared on success so the next creation may renew once again.
        isAccessToken = false;
        openTutorEditor(result.value());
        return;
    }
    const Error& error = result.error();
    if (ChatRequestFlow::isRenewable(error, isAccessToken)) {
        // Setting the flag before retrying marks the forced renewal as tried. The flag goes back
        // into checkAccessToken and isRenewable on the next pass.
        isAccessToken = true;
        checkAccessTokenAndCreate();
        return;
    }
    // The error code is stored as decimal text; for example, 401 becomes "401".
    lastAPIError = ErrorModel{error.message, std::to_string(error.code)};
    BaseViewModel::logApiError(true, error.code, error.message);
    isAccessToken = false;
    showErrorPopup();
    BaseViewModel::logApiTime(timeGen);
}
