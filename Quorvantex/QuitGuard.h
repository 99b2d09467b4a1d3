#pragma once

#include "Storage/ObjectStore/Database.h"
#include "System/SystemQuestion.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

class ModelManagerImpl;
class QuitSignals;
class SystemQuestionPopup;

// How a run ends without losing what the person sent, by whatever road: the window closed, a
// signal (logout, shutdown, `kill`, Ctrl+C), or any other quit of the application.
//
// The end runs from the application's own event loop only. Whatever waits for an answer in a loop
// of its own (a dialog, the file dialog's questions and menus) is turned down first, innermost
// first, as Escape would, and the end goes on once every such loop has returned. The end then lets
// the screens go, so that a message one of them has not stored yet is handed on and stored; waits
// for messages still being stored (a photo being scaled); then, only when there are changes held
// while another program locks the chat-history file (see ModelManagerImpl), makes one more try at
// the file; and finally quits. Changes it still could not store are counted in one line on the
// terminal, with the reason, and the process then ends with unsavedExitCode. Should a loop not
// return within nestedLoopPatience, the end stores what it can where it stands and the process
// ends at once, so that nothing under that loop goes on.
//
// A window closed while the history is held with changes in it asks first, in the window: "Wait"
// (or Escape) keeps the window, and the retries go on; "Quit without saving" ends the run without
// waiting for the file. Should the file come free while the question is up, the changes are saved
// and the window closes as asked. Main thread only.
class QuitGuard : public QObject {
    Q_OBJECT
public:
    // The last try's wait for the lock: the database's usual patience. Nobody waits on the window
    // by then.
    static constexpr std::chrono::milliseconds lastTryPatience = objectstore::Database::defaultBusyTimeout;
    // How long the end waits for messages still being stored.
    static constexpr std::chrono::milliseconds storingPatience{5000};
    // How often the end looks again whether the loops it turned down have returned, and how long
    // it waits for them before ending where it stands.
    static constexpr std::chrono::milliseconds nestedLoopPoll{10};
    static constexpr std::chrono::milliseconds nestedLoopPatience{2000};
    // What the process ends with when changes were not saved (0 otherwise).
    static constexpr int unsavedExitCode = 1;

    // `manager` gives the data manager once the launch has made it (null before: nothing to save).
    explicit QuitGuard(std::function<ModelManagerImpl*()> manager, QObject* parent = nullptr);

    void watchWindow(QWidget* window);
    void listenTo(QuitSignals& signals);
    // Ends the run as a signal asks: nobody can be asked, so the last try waits its full patience.
    void quitOnSignal(int signalNumber);
    // The end itself; runs once (the application's aboutToQuit calls it too).
    void finish();
    // What the window asks when it is closed over changes the locked file has not taken.
    static SystemQuestion closingQuestion();
    // Whether the window's question is up.
    bool isAsking() const;
    // What the run ends with once it has ended: unsavedExitCode when changes were not saved.
    [[nodiscard]] int exitCode() const;

    // Replaceable in tests, which run inside one application; each is given exitCode().
    // quitApplication ends the application's loop once the end has run from it; exitAtOnce ends
    // the process from inside loops that did not return, whose callers must not go on.
    std::function<void(int exitCode)> quitApplication;
    std::function<void(int exitCode)> exitAtOnce;
    std::chrono::milliseconds patience = lastTryPatience;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mayClose();
    void askBeforeClosing();
    void closeOnceSaved();
    void end(bool save);
    void leaveNestedLoops();
    void endFromApplicationLoop();
    void endInsideLoops();
    [[nodiscard]] int storeWhatIsHeld();
    std::size_t reportUnsaved(const ModelManagerImpl* manager, const std::optional<Error>& lastTry) const;

    std::function<ModelManagerImpl*()> manager;
    QPointer<QWidget> window;
    QPointer<SystemQuestionPopup> question;
    // Where the end of the run stands.
    enum class Stage { running, leavingLoops, ended };
    Stage stage = Stage::running;
    bool saveAtEnd = true;
    QDeadlineTimer loopsDeadline;
    bool pollScheduled = false;
    int status = 0;
};
