/*
 * Shows the history tab. The chat list published by the model manager is stored, split into four
 * age groups against the clock, and served to a table through the data-source methods: in each
 * section, row 0 is the group's title and the following rows are its cards. The groups are
 * recomputed on every list change and each time the tab is about to appear. The embedded
 * InputBarController drives the bar, and its send goes to ConversationStarter with the home view
 * model, while card taps reopen conversations through ConversationStarter::openChat. An event
 * filter treats the text view's focus as the keyboard, blocks card opens while it is up, and
 * clears focus on a press in the list so that the release can open a card.
 */
#include "TabChatViewController.h"

#include "Services/ModelManagerImpl.h"
#include "Views/Cell/Chat/HistoryCell.h"
#include "Views/Chat/ChatViewController.h"
#include "Views/Chat/ChatViewModel.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/HistorySection.h"
#include "Views/Components/WideWindow.h"
#include "Views/Shared/ConversationStarter.h"
#include "Views/Shared/InputBarController.h"
#include "Views/TabHome/TabHomeViewModel.h"
#include "SpeechToTextService.h"

#include "Dispatch/Clock.h"
#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"

#include <QApplication>
#include <QEvent>

// Empty dependencies mean a new SpeechToTextService is made for this tab.
TabChatViewController::TabChatViewController(QWidget* parent) : TabChatViewController(Dependencies{}, parent) {}

// Both view models are the shared instances; only the speech service can be handed in.
TabChatViewController::TabChatViewController(Dependencies dependencies, QWidget* parent)
    : BaseViewController(parent),
      viewModel(ChatViewModel::shared()),
      homeViewModel(TabHomeViewModel::shared()),
      speechToTextService(dependencies.speechToTextService ? std::move(dependencies.speechToTextService)
                                                           : std::make_unique<SpeechToTextService>()) {}

TabChatViewController::~TabChatViewController() {
    // The data source is detached before the table is destroyed, and only when the table was ever
    // built.
    if (historyTableView.isBuilt()) historyTableView->setDataSource(nullptr);
}

std::vector<ChatPtr> TabChatViewController::chatsInAgeGroup(const std::vector<ChatPtr>& list, std::int64_t now,
                                                            int section) {
    // One day in seconds, matching Clock::nowSeconds and editedDate.
    constexpr std::int64_t day = 86400;
    auto inGroup = [section](std::int64_t age) {
        switch (section) {
        // Ages below one day, including negative ones from a future editedDate, fall into TODAY.
        case 0: return age < day;
        // Edges belong to the later group: an age of exactly 86400 is YESTERDAY, 172800 is THIS
        // WEEK and 604800 is WEEKS AGO.
        case 1: return age >= day && age < 2 * day;
        case 2: return age >= 2 * day && age < 7 * day;
        case 3: return age >= 7 * day;
        default: return false;
        }
    };
    std::vector<ChatPtr> group;
    // Keeps the list's order, and for sections 0 to 3 each chat matches exactly one group.
    for (const ChatPtr& chat : list)
        if (inGroup(now - chat->editedDate)) group.push_back(chat);
    return group;
}

QString TabChatViewController::groupTitle(int section) {
    static const std::array<QString, groupCount> titles{QStringLiteral("TODAY"), QStringLiteral("YESTERDAY"),
                                                         QStringLiteral("THIS WEEK"), QStringLiteral("WEEKS AGO")};
    // Out-of-range sections get an empty title instead of indexing past the array.
    return section >= 0 && section < groupCount ? titles[std::size_t(section)] : QString();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void TabChatViewController::setupViews() {
    BaseViewController::setupViews();
    baseHeader->configure(HeaderType::tabChat);

    auto* table = historyTableView.get();
    table->setBackgroundColor(Qt::transparent);
    table->setShowsVerticalScrollIndicator(false);
    // The estimate is one card plus its spacing; title rows report their own height through
    // heightForRow.
    table->setEstimatedRowHeight(HistorySection::cardHeight + HistorySection::cardSpacing);
    table->registerCell<HistorySection>();
    table->registerCell<HistoryCell>();
    table->setContentInsets(0, 4);
    table->setDataSource(this);
    // Presses on the list's viewport end editing before any card is clicked (see eventFilter).
    table->viewport()->installEventFilter(this);
    // Starting to drag the list also gives up the text view's focus.
    connect(table, &ui::TableView::willBeginDragging, this, [this] { endEditing(); });

    // A click on the placeholder's centre opens the bar for typing.
    empyView->centerView->installEventFilter(this);
    // The tab filters the text view's focus as well as InputBarController does; each reacts to the
    // same focus events.
    inputChatView->inputTextView->installEventFilter(this);
    // The tab's static state is reset before the controller is built on top of it.
    sendButtonState = SendButtonState::microphone;
    // Parented to this tab, so Qt deletes the controller together with the tab.
    inputBar = new InputBarController(inputChatView, this, sendButtonState, *speechToTextService, this);

    ui::addSubview(this, baseHeader);
    ui::addSubview(this, historyTableView);
    ui::addSubview(this, empyView);
    ui::addSubview(this, inputChatView);
    setupLayout();
    addErrorPopup();
}

void TabChatViewController::setupLayout() {
    const double s = designScale();
    // header: model picker only, on the top margin
    pinTopToTopMargin(baseHeader);
    // list: 20 inside the sides (of the centred column on a wide window), from the header to the bar
    widewindow::layoutColumn(historyTableView, this, 20 * s);
    // The list fills the space between the header's bottom and the bar's top.
    ui::layout(historyTableView).top().equalTo(baseHeader).bottom();
    ui::layout(historyTableView).bottom().equalTo(inputChatView).top();
    // placeholder: the list's area, full width, in front of it
    ui::layout(empyView).horizontalEdges().equalTo(this);
    ui::layout(empyView).top().equalTo(baseHeader).bottom();
    ui::layout(empyView).bottom().equalTo(inputChatView).top();
    // bar: full width (a centred column on a wide window), right on the tab bar at any window
    // shape. A phone's screen runs on under its tab bar, so a phone lifts the bar onto the tab
    // bar (by the keyboard guide or by 60); this screen ends at the tab bar's top already, and a
    // desktop keyboard covers nothing.
    widewindow::layoutColumn(inputChatView, this);
    // The bar's bottom meets the screen's bottom, which is the top of the tab bar.
    ui::layout(inputChatView).bottom().equalTo(this);
}

void TabChatViewController::setupRx() {
    BaseViewController::setupRx();
    setupModelPopup();
    setupModelChangeConfirmation();
    setupErrorPopup();
    // inputBar exists only after setupViews, so this relies on setupViews running before setupRx.
    inputBar->sendAction = whileAlive(this, [this] {
        startNewChat();
    });
    // List changes arrive on the main scheduler because applyChatList reloads the table.
    viewModel->modelManager.chatListPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const ChatListSnapshot& list) {
            applyChatList(list);
        }))
        .disposedBy(disposeBag);
}

void TabChatViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Ages move on while the tab is away: regroup against the time now.
    if (chatList) reloadHistory();
}

void TabChatViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Offers an interstitial each time the tab appears.
    showInterstitialAd();
    // Turns off the navigation stack's swipe-back gesture while this tab shows.
    if (auto* navigation = navigationController()) navigation->setInteractivePopGestureEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// The list

void TabChatViewController::applyChatList(const ChatListSnapshot& list) {
    chatList = list;
    // A missing snapshot counts as empty, so the placeholder shows until a non-empty list arrives.
    empyView->setHidden(list && !list->chatList.empty());
    reloadHistory();
}

void TabChatViewController::reloadHistory() {
    // The time is read once, so all four groups are cut against the same now.
    const std::int64_t now = Clock::nowSeconds();
    oxulog::line("current time: " + std::to_string(now));
    // A static empty vector keeps the reference below valid when there is no list.
    static const std::vector<ChatPtr> none;
    const std::vector<ChatPtr>& all = chatList ? chatList->chatList : none;
    for (int section = 0; section < groupCount; ++section)
        groups[std::size_t(section)] = chatsInAgeGroup(all, now, section);
    historyTableView->reloadData();
}

int TabChatViewController::numberOfRows(ui::TableView&, int section) {
    Q_ASSERT(section >= 0 && section < groupCount);
    // The title row is always present, even for an empty group: a group of 3 chats gives 4 rows,
    // and an empty one gives 1.
    return 1 + int(groups[std::size_t(section)].size());
}

double TabChatViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    const int count = int(groups[std::size_t(indexPath.section)].size());
    // The title row's height depends on how many cards follow and on whether it is the first
    // group.
    if (indexPath.row == 0) return HistorySection::titleRowHeight(count, indexPath.section == 0);
    // Cards are indexed from 0 after the title row, so table row 1 is card 0.
    return HistorySection::cardRowHeight(indexPath.row - 1, count);
}

ui::TableViewCell* TabChatViewController::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    const auto& group = groups[std::size_t(indexPath.section)];
    if (indexPath.row == 0) {
        auto* section = table.dequeueCell<HistorySection>();
        // If no cell can be dequeued, a blank cell keeps the table working.
        if (!section) return new ui::TableViewCell;
        section->configure(int(group.size()), groupTitle(indexPath.section), indexPath.section == 0);
        return section;
    }
    auto* cell = table.dequeueCell<HistoryCell>();
    if (!cell) return new ui::TableViewCell;
    const int row = indexPath.row - 1;
    Q_ASSERT(row >= 0 && row < int(group.size()));
    // The last card of a group is flagged so it can be drawn as the group's end.
    cell->configure(*group[std::size_t(row)], row == int(group.size()) - 1);
    return cell;
}

void TabChatViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    // The row is deselected first, so the highlight never stays, whatever happens next.
    table.deselectRow();
    if (indexPath.row == 0) return;
    const auto& group = groups[std::size_t(indexPath.section)];
    const int row = indexPath.row - 1;
    // Guards against a tap on a row that no longer matches the groups.
    if (row < 0 || row >= int(group.size())) return;
    openChat(group[std::size_t(row)]->id);
}

void TabChatViewController::openChat(const std::string& chatId) {
    // While the text view has focus, card taps open nothing.
    if (!isCanOpenHistoryMessage) return;
    ConversationStarter::openChat(*this, chatId);
}

// The outcome is dropped here; ConversationStarter has already shown any failure in the error
// popup and left the bar as it was.
void TabChatViewController::startNewChat() { (void)ConversationStarter(homeViewModel).openNewChat(*this, *inputBar); }

// The bar opens for typing: focusing the text view alone would leave it collapsed, typing unseen.
void TabChatViewController::focusInput() { inputBar->openKeyboard(); }

// ---------------------------------------------------------------------------------------------
// Keyboard and clicks

bool TabChatViewController::eventFilter(QObject* watched, QEvent* event) {
    // The isBuilt checks keep the filter from building views just to compare against them.
    if (inputChatView.isBuilt() && watched == inputChatView->inputTextView.get()) {
        if (event->type() == QEvent::FocusIn) keyboardWillShow();
        else if (event->type() == QEvent::FocusOut) keyboardDidHide();
    } else if (historyTableView.isBuilt() && watched == historyTableView->viewport()) {
        // A press on the list clears focus, FocusOut then sets isCanOpenHistoryMessage, and by the
        // release didSelectRow may open the card.
        if (event->type() == QEvent::MouseButtonPress) endEditing();
    } else if (empyView.isBuilt() && watched == empyView->centerView.get()) {
        // The placeholder reacts on release, so a press-and-drag away does not open the bar.
        if (event->type() == QEvent::MouseButtonRelease) focusInput();
    }
    // Every event is still passed on to the base class.
    return BaseViewController::eventFilter(watched, event);
}

void TabChatViewController::keyboardWillShow() { isCanOpenHistoryMessage = false; }

void TabChatViewController::keyboardDidHide() { isCanOpenHistoryMessage = true; }

void TabChatViewController::endEditing() {
    QWidget* focused = QApplication::focusWidget();
    // The list keeps the focus a click in it gave it: its paging keys need it, and it edits nothing.
    if (historyTableView.isBuilt() && focused == historyTableView.get()) return;
    // Only focus inside this tab is cleared; a widget in another window keeps its focus.
    if (focused && (focused == this || isAncestorOf(focused))) focused->clearFocus();
}
