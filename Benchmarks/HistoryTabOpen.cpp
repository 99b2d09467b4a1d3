// The Chat tab with a long history, against a short one (medians, same run):
// - opening the tab to its first painted frame: 5,000 conversations cost at most 3x 50;
// - scrolling from top to bottom builds no more cards than fit on two screens;
// - re-rendering after one conversation changed costs at most 2x the 50 case.
// Delays run on a virtual clock: what is measured is the screen's own work, never a wait.

#include "BenchSupport.h"

#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Views/Components/HistorySection.h"
#include "Views/TabChat/TabChatViewController.h"

#include "Dispatch/Clock.h"
#include "Dispatch/Schedulers.h"
#include "Dispatch/TestScheduler.h"
#include "Foundation/Log.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

std::shared_ptr<TestClock> clock_;
std::shared_ptr<TestScheduler> scheduler;

void settle(QWidget* window) {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        scheduler->runUntilIdle();
        if (window) ui::layoutIfNeeded(window);
    }
}

// A history of `count` conversations spread over the last 60 days, newest first.
ChatListSnapshot history(int count) {
    const std::int64_t now = Clock::nowSeconds();
    std::vector<ChatPtr> chats;
    chats.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::int64_t edited = now - std::int64_t(i) * 60 * 24 * 60 * 60 / std::max(count, 1);
        std::vector<MessagePtr> messages{makeMessage(MessageModel(
            "m" + std::to_string(i), "assistant", "Reply " + std::to_string(i) + ": a line that is long enough to be cut short", std::nullopt))};
        chats.push_back(makeChat(ChatModel(std::to_string(i), edited, edited, "Conversation " + std::to_string(i), "v1",
                                           i % 5 == 0 ? "tutor" : "", std::nullopt, std::move(messages))));
    }
    return makeChatList(ChatListModel("1", std::move(chats)));
}

void storeHistory(int count) {
    auto& manager = ModelManagerImpl::shared();
    const auto written = writeChatStore(
        [&](ChatHistoryStore::Transaction& transaction) { return manager.saveChatList(transaction, history(count)); });
    if (!written) std::abort();
    settle(nullptr);
}

struct Opened {
    ui::Window* window;
    TabChatViewController* screen;
};

Opened openTab() {
    auto* window = new ui::Window();
    window->resize(393, 852);
    ui::Screen::shared().setMainWindow(window);
    auto* screen = new TabChatViewController();
    auto* navigation = new ui::NavigationController(screen);
    window->show();
    ui::setRootViewController(window, navigation);
    settle(window);
    window->grab();  // the first painted frame
    return {window, screen};
}

void close(Opened opened) {
    delete opened.window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <class F>
double medianMicros(int rounds, F&& once) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        once();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return benchsupport::median(times);
}

double openMedian(int count) {
    storeHistory(count);
    return medianMicros(9, [] { close(openTab()); });
}

// One conversation renamed (moved to the top) and published; the tab regroups and redraws.
double changeMedian(int count) {
    storeHistory(count);
    Opened opened = openTab();
    auto& manager = ModelManagerImpl::shared();
    int round = 0;
    const double median = medianMicros(15, [&] {
        const ChatListSnapshot list = manager.chatListPublisher.value();
        ChatListModel changed = *list;
        ChatModel moved = *changed.chatList[std::size_t(changed.chatList.size() / 2)];
        moved.title = "Renamed " + std::to_string(++round);
        moved.editedDate = Clock::nowSeconds();
        changed.chatList.erase(changed.chatList.begin() + std::ptrdiff_t(changed.chatList.size() / 2));
        changed.chatList.insert(changed.chatList.begin(), makeChat(std::move(moved)));
        manager.chatListPublisher.accept(makeChatList(std::move(changed)));
        settle(opened.window);
        opened.window->grab();
    });
    close(opened);
    return median;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("OXU_HOME")) qputenv("OXU_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    oxulog::setSink([](std::string_view) {});
    clock_ = std::make_shared<TestClock>();
    scheduler = std::make_shared<TestScheduler>(clock_);
    Clock::install(clock_);
    Schedulers::installAll(scheduler);
    RemoteConfigManagerImpl::shared();
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        scheduler->runUntilIdle();
    }

    const double open50 = openMedian(50);
    const double open5000 = openMedian(5000);
    std::printf("open the Chat tab to its first frame, 50 / 5,000 conversations: median %.0f / %.0f us  ratio %.2f (target <= 3)\n",
                open50, open5000, open5000 / open50);

    storeHistory(5000);
    Opened opened = openTab();
    ui::TableView* table = opened.screen->historyTableView;
    const double viewport = table->viewport()->height();
    for (double y = 0; y < table->contentHeight(); y += viewport / 2) {
        table->setContentOffset(y);
        QCoreApplication::processEvents();
    }
    // Cards and group titles are both rows; two screens hold this many of the shortest row.
    const double rowHeight = HistorySection::cardHeight + HistorySection::cardsBottom;
    const double twoScreens = std::ceil(2 * viewport / rowHeight) + 4;
    std::printf("scroll 5,000 conversations top to bottom: %d rows built, two screens hold %.0f  ratio %.2f (target <= 1)\n",
                table->builtCellCount(), twoScreens, table->builtCellCount() / twoScreens);
    close(opened);

    const double change50 = changeMedian(50);
    const double change5000 = changeMedian(5000);
    std::printf("re-render after one conversation changed, 50 / 5,000: median %.0f / %.0f us  ratio %.2f (target <= 2)\n",
                change50, change5000, change5000 / change50);
    return 0;
}
