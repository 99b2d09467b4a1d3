// The AI (home) tab with a large store against a small one (medians, same run):
// - opening the tab to its first painted frame with 1,000 conversations, 100 tutors of 8 tasks
//   and 5,000 usage entries costs at most 2x opening it with 10 conversations and 2 tutors;
// - a change of the chat list re-renders the sections in at most 2x the small case;
// - only the visible cells are built (the tutor strip of 100 chips builds a screenful).
// Delays run on a virtual clock: what is measured is the screen's own work, never a wait.

#include "ScreenBenchSupport.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "SpeechToTextService.h"
#include "Views/Cell/TutorSection.h"
#include "Views/TabHome/TabHomeViewController.h"

#include "Audio/AudioCapture.h"
#include "Dispatch/Clock.h"
#include "Dispatch/Schedulers.h"
#include "Dispatch/TestScheduler.h"
#include "Foundation/Log.h"
#include "Speech/ScriptedSpeechRecognizer.h"
#include "Widgets/CollectionView.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"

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

struct Store {
    int conversations;
    int tutors;
    int usage;
};

std::vector<ChatPtr> chats(int count) {
    std::vector<ChatPtr> list;
    for (int i = count; i > 0; --i) {
        std::vector<MessagePtr> messages{
            makeMessage(MessageModel("m" + std::to_string(i), "user", "Question " + std::to_string(i), std::nullopt)),
            makeMessage(MessageModel("r" + std::to_string(i), "assistant", "An answer long enough to wrap twice in a cell",
                                     std::nullopt))};
        list.push_back(makeChat(ChatModel(std::to_string(i), i, i, "Conversation " + std::to_string(i), "v1",
                                          i % 3 == 0 ? "T1" : "", std::nullopt, std::move(messages))));
    }
    return list;
}

void storeChats(std::vector<ChatPtr> list) {
    auto& manager = ModelManagerImpl::shared();
    const auto written = writeChatStore([&](ChatHistoryStore::Transaction& transaction) {
        return manager.saveChatList(transaction, makeChatList(ChatListModel("1", std::move(list))));
    });
    if (!written) std::abort();
}

void fill(const Store& store) {
    std::vector<TutorModel> tutors;
    for (int t = 0; t < store.tutors; ++t) {
        TutorModel tutor;
        tutor.id = "T" + std::to_string(t + 1);
        tutor.name = "Tutor " + std::to_string(t + 1);
        tutor.description = "A tutor who helps with one subject, described in a sentence.";
        for (int k = 0; k < 8; ++k)
            tutor.taskList.push_back(TaskModel{tutor.id + "-K" + std::to_string(k), "Task " + std::to_string(k), "\U0001F4DD",
                                               "Do it", "What the task does"});
        tutors.push_back(std::move(tutor));
    }
    RemoteConfigManagerImpl::shared().allTutorListPublisher.accept(tutors);
    std::vector<UsageHistoryTaskModel> usage;
    for (int u = 0; u < store.usage; ++u) {
        const int t = u % store.tutors;
        usage.push_back(UsageHistoryTaskModel{"T" + std::to_string(t + 1), "T" + std::to_string(t + 1) + "-K" + std::to_string(u % 8),
                                              store.usage - u, u % 17});
    }
    ModelManagerImpl::shared().historyTaskPublisher.accept(usage);
    storeChats(chats(store.conversations));
    QCoreApplication::processEvents();
    scheduler->runUntilIdle();
}

struct Opened {
    ui::Window* window;
    TabHomeViewController* screen;
};

Opened openTab() {
    auto* window = new ui::Window();
    window->resize(393, 852);
    ui::Screen::shared().setMainWindow(window);
    TabHomeViewController::Dependencies deps;
    deps.speechToTextService =
        std::make_unique<SpeechToTextService>(std::make_shared<ScriptedSpeechRecognizer>(), std::make_shared<NoMicrophone>());
    auto* screen = new TabHomeViewController(std::move(deps));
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
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    return times[std::size_t(rounds / 2)];
}

double openMedian(const Store& store) {
    fill(store);
    return medianMicros(9, [] { close(openTab()); });
}

double chatListChangeMedian(const Store& store) {
    fill(store);
    Opened opened = openTab();
    std::vector<ChatPtr> list = chats(store.conversations);
    int next = store.conversations + 1;
    // Published as the data manager publishes a stored change; the store's write is not measured.
    const double median = medianMicros(9, [&] {
        list.insert(list.begin(), makeChat(ChatModel(std::to_string(next), next, next, "Fresh", "v1", "", std::nullopt, {})));
        ++next;
        ModelManagerImpl::shared().chatListPublisher.accept(makeChatList(ChatListModel("1", list)));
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
    UserDefaultService::shared().setIsOnHaptic(false);
    RemoteConfigManagerImpl::shared();
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        scheduler->runUntilIdle();
    }
    TabHomeViewController::isFirstAppearance = false;

    const Store small{10, 2, 20};
    const Store large{1000, 100, 5000};
    openMedian(small);  // warm-up: fonts, icons and the database
    const double openSmall = openMedian(small);
    const double openLarge = openMedian(large);
    std::printf("open the AI tab to its first frame, small / large store: median %.0f / %.0f us  ratio %.2f (target <= 2)\n",
                openSmall, openLarge, openLarge / openSmall);

    const double changeSmall = chatListChangeMedian(small);
    const double changeLarge = chatListChangeMedian(large);
    std::printf("re-render after a chat-list change, small / large store: median %.0f / %.0f us  ratio %.2f (target <= 2)\n",
                changeSmall, changeLarge, changeLarge / changeSmall);

    fill(large);
    Opened opened = openTab();
    ui::CollectionView* chips = opened.screen->tutorSectionView->tutorCollectionView;
    std::printf("tutor strip with %d tutors: %d chip cells built\n", chips->numberOfItems(0), chips->builtCellCount());
    close(opened);
    return 0;
}
