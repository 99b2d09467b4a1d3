// A history of years against an empty one, in one run:
// - launch to first frame of the oxu program (fresh child processes, alternating, medians) and its
//   resident memory at that frame (peak of the child): each at most 1.3x the empty history's;
// - opening the largest conversation to its first painted frame: at most 3x a 50-message one;
// - resident memory after scrolling through 500 photos and leaving the conversation: within 1.3x
//   of the figure after launch (this process, once a first screen has been drawn).
// The history (100,000 messages in 42 conversations, the largest three of 30,000, 30,000 and
// 20,000; 1,000 photos of 1 MB of base64 PNG each, 500 of them in the largest) is written by the
// app's own store in a child process before anything is measured.

#include "ScreenBenchSupport.h"
#include "Services/ChatHistoryStore.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "SpeechToTextService.h"
#include "Views/Chat/ChatViewController.h"
#include "Views/Components/PhotoCache.h"

#include "Audio/AudioCapture.h"
#include "BenchSupport.h"
#include "Dispatch/Clock.h"
#include "Dispatch/Schedulers.h"
#include "Dispatch/TestScheduler.h"
#include "Foundation/Log.h"
#include "Speech/ScriptedSpeechRecognizer.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"
#include "Widgets/TableView.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* largestChat = "chat-0";
constexpr const char* smallChat = "chat-1";

// ~1 MB of base64 PNG: noise does not compress.
std::string megabytePhoto() {
    std::mt19937 random(1);
    QImage image(500, 500, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x) line[x] = uchar(random());
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return png.toBase64().toStdString();
}

// Conversations as (messages, photos); photos sit among the newest messages, one in ten.
std::vector<std::pair<int, int>> layout() {
    std::vector<std::pair<int, int>> chats = {{30000, 500}, {50, 0}, {30000, 200}, {20000, 200}};
    for (int i = 0; i < 38; ++i) chats.push_back({i < 30 ? 525 : 520, i < 20 ? 5 : 0});
    return chats;
}

void writeHistory() {
    const std::string photo = megabytePhoto();
    auto store = ChatHistoryStore::open(ChatHistoryStore::defaultPath());
    if (!store) std::abort();
    if (!store.value()->createChatListIfAbsent("1")) std::abort();
    int c = 0;
    for (auto [count, photos] : layout()) {
        MessageVector messages;
        const int firstPhoto = count - photos * 10;
        for (int m = 0; m < count; ++m) {
            const bool user = m % 2 == 0;
            const bool withPhoto = m >= firstPhoto && (m - firstPhoto) % 10 == 0;
            messages.push_back(makeMessage(MessageModel(
                "c" + std::to_string(c) + "-" + std::to_string(m), user ? "user" : "assistant",
                user ? "Message " + std::to_string(m)
                     : "Reply " + std::to_string(m) + ": a longer answer that wraps onto a second line of the bubble",
                withPhoto ? MessageImage(photo) : MessageImage())));
        }
        ChatListModel list = *store.value()->readChatList("1").value().value();
        list.chatList.push_back(makeChat(ChatModel("chat-" + std::to_string(c), 1, 2'000'000 - c, "Chat " + std::to_string(c),
                                                   "v1", "", std::nullopt, MessageList(std::move(messages)))));
        if (!store.value()->saveChatList(makeChatList(std::move(list)))) std::abort();
        ++c;
    }
}

long residentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long long monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Launch {
    double seconds = -1;
    long peakKilobytes = 0;
};

// The oxu program with this home, up to its first painted frame.
Launch launchOxu(const QString& home) {
    const std::string program = (QCoreApplication::applicationDirPath() + QStringLiteral("/../oxu")).toStdString();
    int out[2];
    if (pipe(out) != 0) return {};
    const long long started = monotonicNow();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        setenv("OXU_HOME", home.toLocal8Bit().constData(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("OXU_CONFIG_URL");
        execl(program.c_str(), program.c_str(), "--first-frame-exit", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const auto at = output.find("first-frame ");
    if (at == std::string::npos) return {};
    return {(std::stoll(output.substr(at + 12)) - started) / 1e9, usage.ru_maxrss};
}

benchsupport::VirtualTime* time_ = nullptr;
using Shown = benchsupport::ShownScreen<ChatViewController>;

Shown openScreen(const std::string& id) {
    ChatViewController::Dependencies deps;
    deps.speechToTextService = benchsupport::speechThatHearsNothing();
    auto* screen = new ChatViewController(std::move(deps));
    screen->setConversation(id);
    Shown shown(screen, *time_);
    time_->advance(shown.window, 0.25);  // the delayed reload and scroll of the list
    shown.window->grab();                // the first painted frame
    return shown;
}

// Medians of opening each conversation to its first frame, the two taking turns. Only the opening
// is timed; each screen closes, and its clean-up runs, before the next opens.
benchsupport::SideBySide openMicros(const std::string& first, const std::string& second) {
    auto open = [](const std::string& id) { return benchsupport::openingMicros([&] { return openScreen(id); }); };
    return benchsupport::medianSideBySide(7, [&] { return open(first); }, [&] { return open(second); });
}

void printTarget(const char* what, double ratio, double target) {
    std::printf("%s: ratio %.2f (target <= %.1f)\n", what, ratio, target);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir big, empty;
    std::printf("writing the history (100,000 messages, 1,000 photos of 1 MB)...\n");
    std::fflush(stdout);
    if (const pid_t writer = fork(); writer == 0) {
        setenv("OXU_HOME", big.path().toLocal8Bit().constData(), 1);
        writeHistory();
        _exit(0);
    } else {
        int status = 0;
        waitpid(writer, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }

    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    // 1. Launch, alternating, and alternating which goes first, so that machine load affects both
    // alike; the first of each warms up.
    std::vector<double> bigTimes, emptyTimes, bigMemory, emptyMemory;
    for (int i = 0; i < 12; ++i) {
        Launch a, b;
        if (i % 2 == 0) {
            a = launchOxu(big.path());
            b = launchOxu(empty.path());
        } else {
            b = launchOxu(empty.path());
            a = launchOxu(big.path());
        }
        if (a.seconds < 0 || b.seconds < 0) {
            std::printf("the oxu program did not start: build the oxu target first\n");
            return 1;
        }
        if (i == 0) continue;
        bigTimes.push_back(a.seconds);
        emptyTimes.push_back(b.seconds);
        bigMemory.push_back(double(a.peakKilobytes));
        emptyMemory.push_back(double(b.peakKilobytes));
    }
    const double bigLaunch = benchsupport::median(bigTimes), emptyLaunch = benchsupport::median(emptyTimes);
    const double bigKb = benchsupport::median(bigMemory), emptyKb = benchsupport::median(emptyMemory);
    std::printf("launch to first frame: %.1f ms with the history, %.1f ms empty\n", bigLaunch * 1000, emptyLaunch * 1000);
    printTarget("launch to first frame, history / empty", bigLaunch / emptyLaunch, 1.3);
    std::printf("resident memory at first frame: %.1f MB with the history, %.1f MB empty\n", bigKb / 1024, emptyKb / 1024);
    printTarget("resident memory after launch, history / empty", bigKb / emptyKb, 1.3);

    // 2-3. In this process, on the same history.
    qputenv("OXU_HOME", big.path().toLocal8Bit());
    benchsupport::VirtualTime time;
    time_ = &time;
    UserDefaultService::shared().setIsOnHaptic(false);
    ModelManagerImpl::shared();
    time.startConfiguration();
    const long bareKb = residentKilobytes();
    // The launch figure counts what any first screen costs once (fonts, icons, styles): a short
    // conversation opened and closed. It holds nothing of the history's size.
    openScreen(smallChat).close();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const long launchKb = residentKilobytes();
    std::printf("resident in this process: %.1f MB after loading the history, %.1f MB once a first screen was drawn\n",
                bareKb / 1024.0, launchKb / 1024.0);

    Shown opened = openScreen(largestChat);
    ui::TableView* table = opened.screen->chatTableView;
    const std::size_t decodesBefore = PhotoCache::shared().decodes();
    long peakKb = residentKilobytes();
    for (double y = table->contentHeight(); y > 0 && PhotoCache::shared().decodes() - decodesBefore < 500; y -= 400) {
        table->setContentOffset(y);
        QCoreApplication::processEvents();
        peakKb = std::max(peakKb, residentKilobytes());
    }
    const std::size_t photosShown = PhotoCache::shared().decodes() - decodesBefore;
    opened.close();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const long leftKb = residentKilobytes();
    std::printf("scrolled through %zu photos: resident %.1f MB at launch, %.1f MB at most while scrolling, %.1f MB after "
                "leaving\n",
                photosShown, launchKb / 1024.0, peakKb / 1024.0, leftKb / 1024.0);
    printTarget("memory after leaving a conversation of 500 photos / after launch", double(leftKb) / double(launchKb), 1.3);

    const auto [small, largest] = openMicros(smallChat, largestChat);
    std::printf("open to first frame: %.1f ms for 50 messages, %.1f ms for the largest (30,000)\n", small / 1000,
                largest / 1000);
    printTarget("open the largest conversation / a 50-message one", largest / small, 3.0);
    return 0;
}
