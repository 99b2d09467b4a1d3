#pragma once

// Pieces the screen benchmarks share: the program's start on virtual time, dictation with a
// microphone that never hears anything, a screen shown in a phone-sized window, and settling
// before a frame is measured.

#include "Services/RemoteConfigManagerImpl.h"
#include "SpeechToTextService.h"
#include "TestMicrophone.h"

#include "Dispatch/Clock.h"
#include "Dispatch/Schedulers.h"
#include "Dispatch/TestScheduler.h"
#include "Foundation/Log.h"
#include "Speech/ScriptedSpeechRecognizer.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>

namespace benchsupport {

inline std::unique_ptr<SpeechToTextService> speechThatHearsNothing() {
    return std::make_unique<SpeechToTextService>(std::make_shared<ScriptedSpeechRecognizer>(), std::make_shared<TestMicrophone>());
}

// Posted events, due virtual-time work and layout, three rounds: enough for work that schedules
// more work and for layouts that change what is laid out.
inline void settle(QWidget* window, TestScheduler& scheduler) {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        scheduler.runUntilIdle();
        if (window) ui::layoutIfNeeded(window);
    }
}

// What closed screens leave behind, run now: deferred deletes, posted events (the conversation
// screen queues a malloc_trim as it goes) and due virtual-time work. Called between timed steps,
// so that one side's clean-up never lands inside the next step's timing, which may be the other
// side's.
inline void drain(TestScheduler& scheduler) {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle(nullptr, scheduler);
    }
}

// Virtual time for the whole program: delays cost nothing, so what is measured is the screens'
// own work. Diagnostic lines are silenced.
struct VirtualTime {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<TestScheduler> scheduler = std::make_shared<TestScheduler>(clock);

    VirtualTime() {
        oxulog::setSink([](std::string_view) {});
        Clock::install(clock);
        Schedulers::installAll(scheduler);
    }
    void settle(QWidget* window) { benchsupport::settle(window, *scheduler); }
    void advance(QWidget* window, double seconds) {
        scheduler->advanceBy(seconds);
        settle(window);
    }
    // The configuration manager up with what it loads on start.
    void startConfiguration() {
        RemoteConfigManagerImpl::shared();
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            scheduler->runUntilIdle();
        }
    }
};

// What a screen benchmark's program needs before its application: offscreen unless
// QT_QPA_PLATFORM names another platform, a private OXU_HOME unless one is given.
struct BenchEnvironment {
    QTemporaryDir home;
    BenchEnvironment() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("OXU_HOME")) qputenv("OXU_HOME", home.path().toLocal8Bit());
    }
};

// A screen benchmark's program: its environment, the application, virtual time.
class ScreenBenchApp : private BenchEnvironment {
    QApplication application;

public:
    ScreenBenchApp(int& argc, char** argv) : application(argc, argv) {}
    VirtualTime time;
};

// A screen as the root of a navigation in a new 393x852 window, shown and settled.
template <class Screen>
struct ShownScreen {
    ui::Window* window = nullptr;
    ui::NavigationController* navigation = nullptr;
    Screen* screen = nullptr;
    VirtualTime* virtualTime = nullptr;

    ShownScreen(Screen* shown, VirtualTime& time) : screen(shown), virtualTime(&time) {
        window = new ui::Window();
        window->resize(393, 852);
        ui::Screen::shared().setMainWindow(window);
        navigation = new ui::NavigationController(screen);
        window->show();
        ui::setRootViewController(window, navigation);
        time.settle(window);
    }
    // Closes the window and lets what its screens leave behind run before this returns.
    void close() {
        delete window;
        drain(*virtualTime->scheduler);
    }
};

// The time of one opening by `open` (which returns a ShownScreen), in microseconds. The screen is
// closed, and its clean-up has run, after the timing: never inside the next opening's.
template <class Open>
double openingMicros(Open&& open) {
    std::optional<decltype(open())> opened;
    const double micros = benchsupport::micros([&] { opened.emplace(open()); });
    opened->close();
    return micros;
}

}  // namespace benchsupport
