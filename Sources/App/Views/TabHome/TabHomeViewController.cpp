/*
 * Builds the home tab: a header, a scroll area whose content widget stacks three sections, and the
 * shared input bar. The recently and most-used sections start with zero height and gap;
 * publications of history tasks and of the chat list set those constants, and each change ends in
 * fitContent. Because the scroll area does not resize its content, fitContent gives the content
 * widget the viewport's width and the height its layout needs. Section taps and the bar's send go
 * through ConversationStarter with homeViewModel. Each appearance paces interstitial ads, and only
 * the first one, depending on stored flags and a remote rating switch, can lead to a delayed
 * review prompt.
 */
#include "TabHomeViewController.h"

#include "SpeechToTextService.h"
#include "TabHomeViewModel.h"
#include "TutorDragViewController.h"

#include "Models/AdsModel.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Services/ModelManagerImpl.h"
#include "Views/Cell/MostUsedSection.h"
#include "Views/Cell/RecentlySection.h"
#include "Views/Cell/TutorSection.h"
#include "Views/Chat/ChatViewModel.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/WideWindow.h"
#include "Views/Shared/ConversationStarter.h"
#include "Views/Shared/InputBarController.h"

#include "Dispatch/Clock.h"
#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/NavigationController.h"

#include <QScrollBar>

// Empty dependencies mean the shared view models and a new speech service.
TabHomeViewController::TabHomeViewController(QWidget* parent) : TabHomeViewController(Dependencies{}, parent) {}

// Each dependency left empty falls back to what the app itself uses.
TabHomeViewController::TabHomeViewController(Dependencies dependencies, QWidget* parent)
    : BaseViewController(parent),
      homeViewModel(dependencies.viewModel ? std::move(dependencies.viewModel) : TabHomeViewModel::shared()),
      chatViewModel(dependencies.chatViewModel ? std::move(dependencies.chatViewModel) : ChatViewModel::shared()),
      speechToTextService(dependencies.speechToTextService ? std::move(dependencies.speechToTextService)
                                                           : std::make_unique<SpeechToTextService>()) {}

TabHomeViewController::~TabHomeViewController() = default;

// ---------------------------------------------------------------------------------------------
// Set-up

void TabHomeViewController::setupViews() {
    BaseViewController::setupViews();
    // The launch screen's app name morphs into the model name.
    ui::setHeroId(baseHeader->modelLabel, QStringLiteral("ironMan"));

    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget keeps the size it is given; fitContent sets that size, so the page
    // scrolls vertically only.
    scrollView->setWidgetResizable(false);
    scrollView->viewport()->setAutoFillBackground(false);
    scrollView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    contentScrollView->setBackgroundColor(Qt::transparent);
    // All three sections are children of the content widget, whose fitted height sizes the
    // scrollable page.
    recentlySectionView = new RecentlySection(homeViewModel, chatViewModel, contentScrollView);
    mostUsedSectionView = new MostUsedSection(homeViewModel, contentScrollView);
    tutorSectionView = new TutorSection(homeViewModel, contentScrollView);
    scrollView->setWidget(contentScrollView);
    // The scroll area fills its content with the window colour; the page shows the screen's.
    contentScrollView->setAutoFillBackground(false);
    // Viewport resizes reach eventFilter, which refits the content to the new width.
    scrollView->viewport()->installEventFilter(this);

    // The tab's static send state is reset before the controller is built on top of it.
    sendButtonState = SendButtonState::microphone;
    inputBar = new InputBarController(inputChatView, this, sendButtonState, *speechToTextService, this);

    baseHeader->configure(HeaderType::tabHome);
    setupLayout();
    setupModelPopup();
}

void TabHomeViewController::setupLayout() {
    ui::addSubview(this, baseHeader);
    ui::addSubview(this, scrollView);
    ui::addSubview(this, inputChatView);
    addErrorPopup();
    addNotificationPopup();

    // header: full width, on the top margin
    pinTopToTopMargin(baseHeader);
    // page: full width, from the header's bottom to the bar's top
    ui::layout(scrollView).horizontalEdges().equalTo(this);
    ui::layout(scrollView).top().equalTo(baseHeader).bottom();
    // The page fills the space between the header's bottom and the bar's top.
    ui::layout(scrollView).bottom().equalTo(inputChatView).top();
    // input bar: full width (the sections' centred column on a wide window), at the bottom (a
    // desktop keyboard covers nothing)
    widewindow::layoutColumn(inputChatView, this);
    ui::layout(inputChatView).bottom().equalTo(this);
    // The sections are laid out only after the scroll area has its place.
    setupSections();
}

void TabHomeViewController::setupSections() {
    const double s = designScale();
    auto* content = contentScrollView.get();
    ui::addSubview(content, recentlySectionView);
    ui::addSubview(content, mostUsedSectionView);
    ui::addSubview(content, tutorSectionView);
    // Each section: the page's width, centred, never wider than a column that reads well (a wide
    // window would stretch the cards and leave half of each grid empty).
    for (QWidget* section : std::initializer_list<QWidget*>{recentlySectionView, mostUsedSectionView, tutorSectionView})
        widewindow::layoutColumn(section, content);
    // "Recently" and "Most used" start hidden: no height, no gap.
    recentlyTopConstraint = ui::layout(recentlySectionView).top().equalTo(content);
    recentlyHeightConstraint = ui::layout(recentlySectionView).height().equalTo(0);
    // Most-used hangs from recently's bottom, so two zero heights and zero gaps let tutors start
    // at the top plus 20.
    mostUsedTopConstraint = ui::layout(mostUsedSectionView).top().equalTo(recentlySectionView).bottom();
    mostUsedHeightConstraint = ui::layout(mostUsedSectionView).height().equalTo(0);
    // tutors: 20 below "Most used", 16 above the page's end, as high as its content
    ui::layout(tutorSectionView).top().equalTo(mostUsedSectionView).bottom().offset(20 * s);
    // The chain from the content's top to its bottom fixes the fitted height: recently's gap and
    // height, then most-used's gap and height, 20, tutors and 16, all multiplied by s.
    ui::layout(tutorSectionView).bottom().equalTo(content).offset(-16 * s);
}

void TabHomeViewController::setupRx() {
    BaseViewController::setupRx();
    setupErrorPopup();
    bindHeaderSpeaker();
    setupModelChangeConfirmation();

    // Tapping the header's action button opens the tutor menu.
    baseHeader->actionButton->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) { presentTutorMenu(); }))
        .disposedBy(disposeBag);

    // inputBar is created in setupViews, so this relies on setupViews running before setupRx.
    inputBar->sendAction = whileAlive(this, [this] { startNewChat(); });

    recentlySectionView->selectTaskAction = whileAlive(this, [this](const std::string& tutorId, const TaskModel& task) {
        openTaskConversation(tutorId, task.id, task.name);
    });
    recentlySectionView->selectChatAction = whileAlive(this, [this](const std::string& chatId) { openChat(chatId); });
    // The three sections share one task callback, so a task tap behaves the same in each of them.
    mostUsedSectionView->selectTaskAction = recentlySectionView->selectTaskAction;
    tutorSectionView->selectTaskAction = recentlySectionView->selectTaskAction;
    // The scroll waits 0.3 s after a tutor is chosen, giving the tutor section time to settle
    // before the target is measured.
    tutorSectionView->selectTutorAction = [this] { dispatchMainAfter(0.3, this, [this] { scrollToTutorSection(); }); };
    // A change in the tutor section's height refits the page.
    connect(tutorSectionView, &TutorSection::heightChanged, this, [this] { fitContent(); });

    // Each publication recomputes visibility from the current values of both publishers, not from
    // the item that was delivered.
    homeViewModel->modelManager.historyTaskPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const auto&) { applyHistoryTask(); }))
        .disposedBy(disposeBag);
    chatViewModel->modelManager.chatListPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const auto&) { applyChatList(); }))
        .disposedBy(disposeBag);
}

// ---------------------------------------------------------------------------------------------
// Sections

void TabHomeViewController::applyHistoryTask() {
    oxulog::line("===========> vào");
    const bool hasHistory = !homeViewModel->modelManager.historyTaskPublisher.value().empty();
    const bool hasChats = !chatViewModel->modelManager.chatListPublisher.value()->chatList.empty();
    // Recently shows when there are history tasks or any chat; most-used shows only with history
    // tasks.
    updateRecentlyLayout(hasHistory, hasChats);
    updateMostUsedLayout(hasHistory);
}

void TabHomeViewController::applyChatList() {
    oxulog::line("===========> vào");
    const bool hasChats = !chatViewModel->modelManager.chatListPublisher.value()->chatList.empty();
    // Here recently's first flag comes from the recent chats instead of the history tasks;
    // most-used is left as it is.
    updateRecentlyLayout(!chatViewModel->recentChats().empty(), hasChats);
}

void TabHomeViewController::updateRecentlyLayout(bool hasHistory, bool hasChats) {
    const bool shown = hasHistory || hasChats;
    const double s = designScale();
    // With s = 1.5 a shown section sits 24 below the content's top; a hidden one has no gap.
    recentlyTopConstraint.setConstant(shown ? 16 * s : 0);
    recentlyHeightConstraint.setConstant(shown ? recentlyHeight * s : 0);
    // Each height change refits the content, because the scroll area does not follow its layout by
    // itself.
    fitContent();
}

void TabHomeViewController::updateMostUsedLayout(bool hasHistory) {
    const double s = designScale();
    mostUsedTopConstraint.setConstant(hasHistory ? 20 * s : 0);
    // Most-used gets a gap of 20 times s only when shown, so a hidden one leaves no space above
    // the tutors.
    mostUsedHeightConstraint.setConstant(hasHistory ? mostUsedHeight * s : 0);
    fitContent();
}

void TabHomeViewController::scrollToTutorSection() {
    QScrollBar* bar = scrollView->verticalScrollBar();
    // The scroll bar's maximum is how far the page can scroll; 0 means everything fits and nothing
    // moves.
    const int bottomOffset = bar->maximum();
    if (bottomOffset <= 0) return;
    int target = 0;
    // With no chats the target is the top. Otherwise it is 400 without history tasks and 620 with
    // them, multiplied by s and capped: with s = 1 and a maximum of 500, a target of 620 scrolls
    // to 500.
    if (!chatViewModel->modelManager.chatListPublisher.value()->chatList.empty())
        target = homeViewModel->modelManager.historyTaskPublisher.value().empty() ? 400 : 620;
    bar->setValue(std::min(int(target * designScale()), bottomOffset));
}

bool TabHomeViewController::eventFilter(QObject* watched, QEvent* event) {
    // The page's content takes the page's width whenever the page is resized.
    if (scrollView.isBuilt() && watched == scrollView->viewport() && event->type() == QEvent::Resize) fitContent();
    return BaseViewController::eventFilter(watched, event);
}

void TabHomeViewController::fitContent() {
    if (!scrollView.isBuilt()) return;
    const int width = scrollView->viewport()->width();
    // Before the viewport has a width, there is nothing to fit.
    if (width <= 0) return;
    // The height comes from the constraint chain at this width.
    const int height = ui::layoutFittingSize(contentScrollView, width).height();
    // Resizes only when the size actually changes.
    if (contentScrollView->size() != QSize(width, height)) contentScrollView->resize(width, height);
}

// ---------------------------------------------------------------------------------------------
// Starting conversations

void TabHomeViewController::openTaskConversation(const std::string& tutorId, const std::string& taskId,
                                                 const std::string& taskName) {
    (void)ConversationStarter(homeViewModel).openTaskConversation(*this, tutorId, taskId, taskName);
}

void TabHomeViewController::openChat(const std::string& chatId) { ConversationStarter::openChat(*this, chatId); }

void TabHomeViewController::startNewChat() { (void)ConversationStarter(homeViewModel).openNewChat(*this, *inputBar); }

// ---------------------------------------------------------------------------------------------
// Header menu

void TabHomeViewController::presentTutorMenu() {
    // A new popup is made on each tap, with this tab as its delegate.
    auto* popup = new TutorEditPopup;
    popup->preferredContentSize = QSizeF(TutorEditPopup::width, TutorEditPopup::height);
    popup->modalPresentationStyle = ui::PresentationStyle::popover;
    popup->delegate = this;
    // The anchor is the action button's rectangle in this tab's coordinates, where the popover is
    // placed.
    const QRectF anchor(baseHeader->actionButton->mapTo(this, QPoint(0, 0)), QSizeF(baseHeader->actionButton->size()));
    setupPopoverFromRect(popup, anchor);
    connect(popup, &TutorEditPopup::editTutorTapped, this, [this] { openTutorList(); });
    present(popup, true);
}

void TabHomeViewController::openTutorList() {
    ui::NavigationController* navigation = navigationController();
    // Without a navigation stack the tap does nothing.
    if (!navigation) return;
    auto* tutorList = new TutorDragViewController();
    tutorList->isStartCreate = false;
    navigation->pushViewController(tutorList, true);
}

// ---------------------------------------------------------------------------------------------
// Appearing: interstitial pace and the review request

void TabHomeViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Runs on every appearance; only the first one skips the ad.
    offerInterstitial();
    // The flag belongs to this controller, so a recreated tab goes through its first appearance
    // again; the stored isFirstHome flag below limits the prompt across runs.
    if (isFirstAppearance) {
        isFirstAppearance = false;
        handleFirstAppearance();
    }
}

void TabHomeViewController::offerInterstitial() {
    // After the first appearance, each appearance schedules an interstitial 0.5 s later.
    if (isCanShowInter) {
        dispatchMainAfter(0.5, this, [this] { showInterstitialAd(); });
        return;
    }
    // The first appearance shows none and starts the interval clock when no ad was shown yet.
    isCanShowInter = true;
    AdsModel ads = userDefault.adsConfig();
    if (ads.interstitialLastTime == 0) {
        ads.interstitialLastTime = Clock::nowSeconds();
        // ads is a local value, so the whole config has to be written back to be stored.
        userDefault.setAdsConfig(ads);
    }
}

void TabHomeViewController::handleFirstAppearance() {
    if (!userDefault.isFirstHome()) return;
    // The stored flag is cleared before checking, so this path runs once, even when the remote
    // switch turns out to be off.
    userDefault.setIsFirstHome(false);
    checkHomeReviewRequest();
}

void TabHomeViewController::checkHomeReviewRequest() {
    // With the remote switch off, the rating flag stays set and the prompt is not scheduled.
    if (!homeViewModel->remoteManager.ratingPublisher.value().home.enable) return;
    RatingPopConfigModel rating = userDefault.ratingConfig();
    if (!rating.isFirstHome) return;
    rating.isFirstHome = false;
    // The flag is stored before the delayed request, so the prompt is scheduled at most once, even
    // if the request later finds no visible window.
    userDefault.setRatingConfig(rating);
    dispatchMainAfter(0.7, this, [this] { requestStoreReview(); });
}

void TabHomeViewController::requestStoreReview() {
    // Without a window there is nothing to ask over. The prompt is the app's own: the store's
    // page opens only when the person asks for it there. It never comes up over another layer (a
    // popup, a sheet, an ad): it waits until the last one has gone.
    if (!window() || !window()->isVisible()) return;
    // The callback may run much later, once the last layer has closed, so it checks the window
    // again before showing the popup.
    ui::whenNoLayerShown(window(), this, [this] {
        if (window() && window()->isVisible()) showReviewRequestPopup();
    });
}
