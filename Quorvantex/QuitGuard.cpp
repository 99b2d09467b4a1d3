#include "QuitGuard.h"

#include "Services/ChatHistoryStore.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UnstoredMessages.h"
#include "Views/Popup/SystemQuestionPopup.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/MainThread.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "System/QuitSignals.h"
#include "Widgets/NestedLoops.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

SystemQuestion QuitGuard::closingQuestion() {
    const QString file = QFileInfo(QString::fromStdString(ChatHistoryStore::defaultPath())).fileName();
    return SystemQuestion{
        QStringLiteral("Your chats are not saved yet"),
        QStringLiteral("Your chat history \"%1\" is still locked by another program, so what you did since then "
                       "cannot be saved yet. Wait, and it is saved as soon as the file is free. Quit now, and it is "
                       "lost.")
            .arg(file),
        QStringLiteral("Quit without saving"),
        QStringLiteral("Wait"),
    };
}

QuitGuard::QuitGuard(std::function<ModelManagerImpl*()> manager, QObject* parent)
    : QObject(parent),
      quitApplication([](int exitCode) { QCoreApplication::exit(exitCode); }),
      exitAtOnce([](int exitCode) {
          std::fflush(nullptr);
          std::_Exit(exitCode);
      }),
      manager(std::move(manager)) {}

void QuitGuard::watchWindow(QWidget* watched) {
    window = watched;
    if (window) window->installEventFilter(this);
}

void QuitGuard::listenTo(QuitSignals& signals) {
    connect(&signals, &QuitSignals::quitRequested, this, &QuitGuard::quitOnSignal);
}

void QuitGuard::quitOnSignal(int signalNumber) {
    oxulog::line(std::string("===> Quitting on SIG") + sigabbrev_np(signalNumber));
    end(true);
}

void QuitGuard::finish() { end(true); }

bool QuitGuard::isAsking() const { return question && question->isVisible(); }

bool QuitGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window && event->type() == QEvent::Close && stage == Stage::running) {
        if (!mayClose()) {
            event->ignore();
            askBeforeClosing();
            return true;
        }
        // The window closes now; the end follows (the application quitting may run it first).
        QTimer::singleShot(0, this, [this] { finish(); });
    }
    return QObject::eventFilter(watched, event);
}

// Whether the window may close without asking: nothing is held, or one more quick try (a wait the
// window does not feel) stored it.
bool QuitGuard::mayClose() {
    assertMainThread();
    ModelManagerImpl* data = manager ? manager() : nullptr;
    if (!data || !data->isChatHistoryHeld()) return true;
    if (data->heldChangeCount() == 0 && UnstoredMessages::count() == 0) return true;
    return data->saveHeldChanges(ChatHistoryStore::busyTimeout()).ok();
}

void QuitGuard::askBeforeClosing() {
    if (isAsking() || !window) return;
    oxulog::line("===> The window asks before closing over unsaved chats");
    auto* popup = new SystemQuestionPopup(window);
    question = popup;
    popup->ask(closingQuestion(), [this](SystemQuestionAnswer answer) {
        // "Wait" and Escape keep the window; the retries go on.
        if (answer != SystemQuestionAnswer::declined) return;
        // Not from inside the popup's own click: the end deletes the window, the popup with it.
        QTimer::singleShot(0, this, [this] { end(false); });
    });
    if (ModelManagerImpl* data = manager ? manager() : nullptr) {
        data->chatListPublisher.asObservable()
            .observeOn(Schedulers::main())
            .subscribe(whileAlive(popup, [this](const ChatListSnapshot&) { closeOnceSaved(); }))
            .disposedBy(popup->disposeBag);
    }
}

// The history was taken up while the question was open: what the person asked for can be done.
void QuitGuard::closeOnceSaved() {
    ModelManagerImpl* data = manager ? manager() : nullptr;
    if (!isAsking() || (data && data->isChatHistoryHeld())) return;
    oxulog::line("===> Chat history saved while the window waited to close");
    question->hide();
    question->deleteLater();
    if (window) window->close();
}

void QuitGuard::end(bool save) {
    assertMainThread();
    switch (stage) {
    case Stage::ended: return;
    case Stage::running:
        stage = Stage::leavingLoops;
        saveAtEnd = save;
        loopsDeadline = QDeadlineTimer(nestedLoopPatience);
        break;
    case Stage::leavingLoops:
        // Asked again on the way (a second signal): the end already comes, and turning down
        // another window now would turn one down under the loop of the one just closed. Asked
        // from the application's loop, or after it has returned (aboutToQuit, when no poll fires
        // any more), the end goes on at once.
        saveAtEnd = saveAtEnd && save;
        if (ui::nestedLoopLevel() > 0) return;
        break;
    }
    leaveNestedLoops();
}

// A loop above the application's own has its caller under this call, and deleting the window
// would delete what that caller stands on (a file dialog under its own question). The windows
// waiting in such loops are turned down one at a time, the innermost first, and the end looks
// again once control is back in the loop below.
void QuitGuard::leaveNestedLoops() {
    if (stage != Stage::leavingLoops) return;
    if (ui::nestedLoopLevel() == 0) return endFromApplicationLoop();
    if (loopsDeadline.hasExpired()) return endInsideLoops();
    ui::turnDownInnermostWindow();
    if (pollScheduled) return;
    pollScheduled = true;
    QTimer::singleShot(nestedLoopPoll, this, [this] {
        pollScheduled = false;
        leaveNestedLoops();
    });
}

void QuitGuard::endFromApplicationLoop() {
    stage = Stage::ended;
    // The screens go first: a message one of them holds unstored is handed on and stored.
    delete window.data();
    const QDeadlineTimer deadline(storingPatience);
    while (UnstoredMessages::count() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(5);
    }
    status = storeWhatIsHeld();
    if (quitApplication) quitApplication(status);
}

// Loops that did not return are still under this call (a window with no way out, a loop no window
// runs): nothing may be deleted under them, and their callers must not go on once the run was
// asked to end. What is held is stored from here, and the process ends at once.
void QuitGuard::endInsideLoops() {
    stage = Stage::ended;
    oxulog::warning("Error: a dialog or menu did not close in time, so OXU ends without waiting for it");
    status = storeWhatIsHeld();
    if (exitAtOnce) exitAtOnce(status);
}

// The last try at a history held with changes, and the line for what is still unsaved. Returns
// the status the run ends with.
int QuitGuard::storeWhatIsHeld() {
    ModelManagerImpl* data = manager ? manager() : nullptr;
    std::optional<Error> lastTry;
    // A history held with nothing changed in it loses nothing: no wait for a lock.
    if (data && saveAtEnd && data->heldChangeCount() > 0) {
        if (auto saved = data->saveHeldChanges(patience); saved) oxulog::line("===> Chat history saved before quitting");
        else lastTry = saved.error();
    }
    return reportUnsaved(data, lastTry) > 0 ? unsavedExitCode : 0;
}

int QuitGuard::exitCode() const { return status; }

// lastTry: what the file answered the end's own try, if it made one. Returns how many changes
// were not saved.
std::size_t QuitGuard::reportUnsaved(const ModelManagerImpl* data, const std::optional<Error>& lastTry) const {
    const std::size_t held = data ? data->heldChangeCount() : 0;
    const std::size_t unsaved = held + UnstoredMessages::count();
    if (unsaved == 0) return 0;
    std::string why = "they were still being prepared";
    if (held > 0) {
        std::optional<Error> answer = lastTry;
        if (const auto problem = data->chatHistoryProblem(); !answer && problem) answer = problem->error;
        const bool locked = !answer || objectstore::Database::isBusy(*answer);
        why = "the file " + ChatHistoryStore::defaultPath() +
              (locked ? " is locked by another program" : " could not be written") +
              (answer ? " (" + answer->message + ")" : std::string());
    }
    oxulog::warning("Error: " + std::to_string(unsaved) + (unsaved == 1 ? " change" : " changes") +
                    " to the chat history " + (unsaved == 1 ? "was" : "were") + " not saved: " + why);
    return unsaved;
}
