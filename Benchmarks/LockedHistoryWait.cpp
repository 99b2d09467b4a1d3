// How long the main thread waits when another program holds the chat history locked: a change that
// meets a write lock taken while the app runs, and the launch's load of a file locked whole. Each
// meets the lock once, holds the history and goes on.
// Targets: a change waits at most 0.2 s; a launch over a locked file takes at most 1 s longer than
// one over a free file.

#include "BenchSupport.h"
#include "HistoryLock.h"

#include "Services/ChatHistoryStore.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A data folder of its own (OXU_HOME), with one stored conversation, closed again.
void useNewFolder(const QTemporaryDir& root, int& folders) {
    qputenv("OXU_HOME", QDir(root.path()).filePath(QString::number(folders++)).toUtf8());
    auto store = ChatHistoryStore::open(ChatHistoryStore::defaultPath());
    if (!store) std::abort();
    auto chat = std::make_shared<ChatModel>();
    chat->id = "a";
    if (!store.value()->saveChatList(makeChatList(ChatListModel(ModelManagerImpl::chatListId, {chat})))) std::abort();
}

// The launch's load of the history, in microseconds, over a free file or one locked whole.
double loadMicros(const QTemporaryDir& root, int& folders, bool locked) {
    useNewFolder(root, folders);
    std::unique_ptr<HistoryLock> lock;
    if (locked) lock = std::make_unique<HistoryLock>(ChatHistoryStore::defaultPath(), HistoryLock::Kind::wholeFile);
    double micros = 0;
    {
        std::unique_ptr<ModelManagerImpl> manager;
        micros = benchsupport::micros([&] { manager = std::make_unique<ModelManagerImpl>(UserDefaultService::shared()); });
        if (manager->isChatHistoryHeld() != locked) std::abort();
    }
    return micros;
}

// A change that meets a write lock taken after the launch, in microseconds.
double changeMicros(const QTemporaryDir& root, int& folders) {
    useNewFolder(root, folders);
    ModelManagerImpl manager(UserDefaultService::shared());
    HistoryLock lock(ChatHistoryStore::defaultPath(), HistoryLock::Kind::writeTransaction);
    const double micros = benchsupport::micros([&] {
        if (!manager.addMessage("a", MessageModel("m", "user", "Plan a trip", std::nullopt))) std::abort();
    });
    if (!manager.isChatHistoryHeld()) std::abort();
    return micros;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    int folders = 0;
    constexpr int rounds = 5;
    const auto load = benchsupport::medianSideBySide(
        rounds, [&] { return loadMicros(root, folders, false); }, [&] { return loadMicros(root, folders, true); });
    std::vector<double> changes;
    for (int i = 0; i < rounds; ++i) changes.push_back(changeMicros(root, folders));
    const double change = benchsupport::median(changes);
    const double extraLaunchSeconds = (load.second - load.first) / 1e6;
    std::printf("launch load, free / locked whole: %.1f / %.1f ms  ratio %.2f (target <= 1)\n", load.first / 1e3,
                load.second / 1e3, extraLaunchSeconds / 1.0);
    std::printf("a change meeting a write lock: %.1f ms  ratio %.2f (target <= 1)\n", change / 1e3, change / 1e6 / 0.2);
    return 0;
}
