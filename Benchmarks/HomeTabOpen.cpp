// The AI (home) tab with a large store against a small one (medians, the two taking turns):
// - opening the tab to its first painted frame with 1,000 conversations, 100 tutors of 8 tasks
//   and 5,000 usage entries costs at most 2x opening it with 10 conversations and 2 tutors;
// - a change of the chat list re-renders the sections in at most 2x the small case;
// - only the visible cells are built (the tutor strip of 100 chips builds a screenful).
// Delays run on a virtual clock: what is measured is the screen's own work, never a wait.

#include "HomeScreenProbe.h"
#include "BenchSupport.h"
#include "ScreenBenchSupport.h"

#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Cell/TutorSection.h"
#include "Views/TabHome/TabHomeViewController.h"

#include "Widgets/CollectionView.h"

#include <cstdio>
#include <vector>

namespace {

using Shown = benchsupport::ShownScreen<TabHomeViewController>;

benchsupport::VirtualTime* time_ = nullptr;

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
    time_->scheduler->runUntilIdle();
}

Shown openTab() {
    TabHomeViewController::Dependencies deps;
    deps.speechToTextService = benchsupport::speechThatHearsNothing();
    Shown shown(new TabHomeViewController(std::move(deps)), *time_);
    shown.window->grab();  // the first painted frame
    return shown;
}

// Each figure below is one run over a store filled just before (the filling and the closing are not
// measured); the small and the large store take turns, so that load falls on both alike.
double openMicros(const Store& store) {
    fill(store);
    return benchsupport::openingMicros(openTab);
}

// Published as the data manager publishes a stored change; the store's write is not measured.
// The first change after opening is not counted: it does the tab's one-time work.
double chatListChangeMicros(const Store& store) {
    fill(store);
    Shown opened = openTab();
    std::vector<ChatPtr> list = chats(store.conversations);
    int next = store.conversations + 1;
    auto change = [&] {
        list.insert(list.begin(), makeChat(ChatModel(std::to_string(next), next, next, "Fresh", "v1", "", std::nullopt, {})));
        ++next;
        ModelManagerImpl::shared().chatListPublisher.accept(makeChatList(ChatListModel("1", list)));
        time_->settle(opened.window);
        opened.window->grab();
    };
    change();
    const double micros = benchsupport::micros(change);
    opened.close();
    return micros;
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::ScreenBenchApp app(argc, argv);
    time_ = &app.time;
    UserDefaultService::shared().setIsOnHaptic(false);
    app.time.startConfiguration();
    HomeScreenProbe::isFirstAppearance() = false;

    const Store small{10, 2, 20};
    const Store large{1000, 100, 5000};
    openMicros(small);  // warm-up: fonts, icons and the database
    const auto [openSmall, openLarge] =
        benchsupport::medianSideBySide(9, [&] { return openMicros(small); }, [&] { return openMicros(large); });
    std::printf("open the AI tab to its first frame, small / large store: median %.0f / %.0f us  ratio %.2f (target <= 2)\n",
                openSmall, openLarge, openLarge / openSmall);

    const auto [changeSmall, changeLarge] = benchsupport::medianSideBySide(
        9, [&] { return chatListChangeMicros(small); }, [&] { return chatListChangeMicros(large); });
    std::printf("re-render after a chat-list change, small / large store: median %.0f / %.0f us  ratio %.2f (target <= 2)\n",
                changeSmall, changeLarge, changeLarge / changeSmall);

    fill(large);
    Shown opened = openTab();
    ui::CollectionView* chips = opened.screen->tutorSectionView->tutorCollectionView;
    std::printf("tutor strip with %d tutors: %d chip cells built\n", chips->numberOfItems(0), chips->builtCellCount());
    opened.close();
    return 0;
}
