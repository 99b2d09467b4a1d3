// The conversation screen with a long history, against a short one (medians, same run):
// - opening a stored conversation to its first painted frame: 5,000 messages cost at most 3x 50;
// - scrolling through 5,000 messages builds only the rows that show (cells are reused);
// - sending a message (stored, table reloaded and scrolled) with 5,000 shown costs at most 2x 50.
// Delays run on a virtual clock: what is measured is the screen's own work, never a wait.

#include "ScreenBenchSupport.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "SpeechToTextService.h"
#include "Views/Chat/ChatViewController.h"
#include "Views/Components/InputChatView.h"

#include "Audio/AudioCapture.h"
#include "Dispatch/Clock.h"
#include "Dispatch/Schedulers.h"
#include "Dispatch/TestScheduler.h"
#include "Foundation/Log.h"
#include "Widgets/NavigationController.h"
#include "Speech/ScriptedSpeechRecognizer.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Screen.h"
#include "Widgets/TableView.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using benchsupport::NoMicrophone;

std::shared_ptr<TestClock> clock_;
std::shared_ptr<TestScheduler> scheduler;

void settle(QWidget* window) { benchsupport::settle(window, *scheduler); }

void advance(QWidget* window, double seconds) {
    scheduler->advanceBy(seconds);
    settle(window);
}

void storeChat(const std::string& id, int count) {
    std::vector<MessagePtr> messages;
    messages.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const bool user = i % 2 == 0;
        messages.push_back(makeMessage(MessageModel(
            "m" + std::to_string(i), user ? "user" : "assistant",
            user ? "Message " + std::to_string(i)
                 : "Reply " + std::to_string(i) + ": a longer answer that wraps onto a second and a third line of the bubble",
            std::nullopt)));
    }
    ChatModel chat(id, 1, 1, "Bench", "v1", "", std::nullopt, std::move(messages));
    auto& manager = ModelManagerImpl::shared();
    const auto written = writeChatStore([&](ChatHistoryStore::Transaction& transaction) {
        return manager.saveChatList(transaction, makeChatList(ChatListModel("1", {makeChat(std::move(chat))})));
    });
    if (!written) std::abort();
}

struct Opened {
    ui::Window* window;
    ui::NavigationController* navigation;
    ChatViewController* screen;
};

Opened openScreen(const std::string& id) {
    auto* window = new ui::Window();
    window->resize(393, 852);
    ui::Screen::shared().setMainWindow(window);
    ChatViewController::Dependencies deps;
    deps.speechToTextService =
        std::make_unique<SpeechToTextService>(std::make_shared<ScriptedSpeechRecognizer>(), std::make_shared<NoMicrophone>());
    auto* screen = new ChatViewController(std::move(deps));
    screen->setConversation(id);
    auto* navigation = new ui::NavigationController(screen);
    window->show();
    ui::setRootViewController(window, navigation);
    settle(window);
    advance(window, 0.25);  // the delayed reload and scroll of the list
    window->grab();         // the first painted frame
    return {window, navigation, screen};
}

template <class F>
double medianMicros(int rounds, F&& once) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        once();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    return times[std::size_t(rounds / 2)];
}

double openMedian(int count) {
    storeChat("bench", count);
    return medianMicros(7, [] {
        Opened opened = openScreen("bench");
        delete opened.window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}

double sendMedian(int count) {
    storeChat("bench", count);
    Opened opened = openScreen("bench");
    advance(opened.window, 1);
    const double median = medianMicros(7, [&] {
        opened.screen->inputChatView->inputTextView->setText(QStringLiteral("One more question"));
        ChatViewController::sendButtonState = SendButtonState::send;
        opened.screen->sendButtonTapped();
        settle(opened.window);
        advance(opened.window, 0.25);  // reset bar, reload, scroll
        opened.window->grab();
    });
    delete opened.window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

    // A fresh token with no reachable backend: a send stores the message and its request fails
    // quietly later; the measured part is the store, the reload and the scroll.
    UserDefaultService::shared().setAuthenConfig(AuthenConfigModel{"bench", "token", std::int64_t(clock_->now())});
    UserDefaultService::shared().setIsOnHaptic(false);
    RemoteConfigManagerImpl::shared();
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        scheduler->runUntilIdle();
    }

    const double open50 = openMedian(50);
    const double open5000 = openMedian(5000);
    std::printf("open to first frame, 50 / 5,000 messages: median %.0f / %.0f us  ratio %.2f (target <= 3)\n", open50,
                open5000, open5000 / open50);

    storeChat("bench", 5000);
    Opened opened = openScreen("bench");
    ui::TableView* table = opened.screen->chatTableView;
    int mostVisible = 0;
    for (double y = 0; y < table->contentHeight(); y += 600) {
        table->setContentOffset(y);
        QCoreApplication::processEvents();
        mostVisible = std::max(mostVisible, table->visibleCellCount());
    }
    std::printf("scroll through 5,000 messages: %d cells built, at most %d visible at once\n", table->builtCellCount(),
                mostVisible);
    delete opened.window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const double send50 = sendMedian(50);
    const double send5000 = sendMedian(5000);
    std::printf("send a message, 50 / 5,000 shown: median %.0f / %.0f us  ratio %.2f (target <= 2)\n", send50, send5000,
                send5000 / send50);
    return 0;
}
