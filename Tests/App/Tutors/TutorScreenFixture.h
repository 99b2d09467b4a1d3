/*
 * Provides the shared setup and helpers for the tutor screen tests. SetUp resets the shared
 * managers to a known configuration, empty tutors and history, a fresh auth token for "device-1"
 * and a 393×852 window, and TearDown deletes the window and undoes the global hooks. Tests build
 * models with task and tutor, seed them with setTutors and open a screen with openList or
 * openEditor. After each action they call settle, which runs posted events, virtual timers and
 * layout.
 */
#pragma once

#include "EventLoop.h"
#include "LoopbackBackend.h"
#include "ScreenFixtureSupport.h"
#include "Screenshots.h"
#include "VirtualTime.h"

#include "Models/ErrorModel.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Components/CreateButton.h"
#include "Views/Components/InputTextFieldView.h"
#include "Views/TabHome/TabHomeViewModel.h"
#include "Views/TabHome/TutorDragViewController.h"
#include "Views/TabHome/TutorEditViewController.h"

#include "Analytics/Analytics.h"
#include "Network/HttpClient.h"
#include "Dispatch/Clock.h"
#include "Foundation/Log.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The derived texts follow the name, so "Verbs" gets the prompt "Help with Verbs" and the
// description "Practise Verbs".
inline TaskModel task(std::string id, std::string name) {
    TaskModel t;
    t.id = std::move(id);
    t.name = name;
    t.avatar = "\U0001F4DA";
    t.prompt = "Help with " + name;
    t.description = "Practise " + name;
    return t;
}

// Tests rely on the derived texts: "Sage" gives "About Sage" and "You are Sage.".
inline TutorModel tutor(std::string id, std::string name, std::vector<TaskModel> tasks = {}, bool isSystem = false) {
    TutorModel t;
    t.id = std::move(id);
    t.name = name;
    t.description = "About " + name;
    t.basePrompt = "You are " + name + ".";
    t.isSystem = isSystem;
    t.taskList = std::move(tasks);
    return t;
}

inline std::vector<std::string> idsOf(const std::vector<TutorModel>& tutors) {
    std::vector<std::string> ids;
    for (const auto& t : tutors) ids.push_back(t.id);
    return ids;
}

// The tutor screens on a phone-sized window over the shared managers, the configuration pointed
// at the loopback backend, virtual time for delays and a fresh token for "device-1".
class TutorScreenFixture : public ::testing::Test {
protected:
    // Captures every log line from the start, so a failing test can print them.
    void SetUp() override {
        previousSink = oxulog::setSink([this](std::string_view line) { logs.emplace_back(line); });
        auto& config = RemoteConfigManagerImpl::shared();
        screenfixture::awaitConfiguration(time);
        screenfixture::pointServicesAt(backend);
        config.createTutorPromptPublisher.accept(CreateTutorPromptModel{"Draft a tutor as JSON.", "A tutor for: replace_tutor_idea"});
        // Tutor names default to a limit of 30; tests that need another limit publish their own.
        config.limitConfigPublisher.accept(limits(30));
        ModelVersionModel v;
        v.id = "v1";
        v.model.id = "model-x";
        config.modelConfigPublisher.accept(ModelConfigModel{"Oxu", {v}});
        currentModelVersion = v;
        // Clears the tutors, the usage history in memory and in storage, and the editing task
        // list, so no state carries over between tests.
        setTutors({});
        ModelManagerImpl::shared().historyTaskPublisher.accept({});
        UserDefaultService::shared().setHistoryTask({});
        ModelManagerImpl::shared().taskEditListPublisher.accept({});
        const std::string token = backend.issueToken("device-1");
        // The token is issued by the loopback backend and stamped with the shared clock's current
        // time.
        UserDefaultService::shared().setAuthenConfig(AuthenConfigModel{"device-1", token, std::int64_t(Clock::shared()->now())});
        lastAPIError.reset();
        tutorIdeaText.clear();

        window = new ui::Window();
        window->resize(393, 852);
        ui::Screen::shared().setMainWindow(window);
    }

    void TearDown() override {
        // Prints the captured log only for a failed test, each line cut to 200 characters.
        if (HasFailure())
            for (const std::string& line : logs) std::fprintf(stderr, "  log: %s\n", line.substr(0, 200).c_str());
        delete window.data();
        // Runs pending deferred deletes so the screens are gone and the QPointer members are null
        // before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        oxulog::setSink(previousSink);
        currentModelVersion.reset();
        // Clears the task screen factories that tests may install.
        TutorEditViewController::makeTaskDragScreen = nullptr;
        TutorEditViewController::makeTaskEditScreen = nullptr;
    }

    static LimitConfigModel limits(std::int64_t tutorName) {
        LimitConfigModel l;
        l.tutor_name = tutorName;
        l.tutor_des = 200;
        l.tutor_base_prompt = 2000;
        l.task_name = 30;
        l.task_prompt = 2000;
        l.chat = 2000;
        l.chat_name = 50;
        return l;
    }

    // Stores and publishes a tutor list as the configuration merge does.
    void setTutors(const std::vector<TutorModel>& tutors) {
        UserDefaultService::shared().setTutorList(tutors);
        RemoteConfigManagerImpl::shared().allTutorListPublisher.accept(tutors);
    }

    static std::vector<TutorModel> storedTutors() { return UserDefaultService::shared().tutorList(); }
    static std::vector<TutorModel> publishedTutors() { return RemoteConfigManagerImpl::shared().allTutorListPublisher.value(); }

    // The tutor list as the root of a navigation stack.
    TutorDragViewController* openList(bool startCreate = false) {
        // startCreate is set before the list is shown.
        list = new TutorDragViewController();
        list->isStartCreate = startCreate;
        show(new ui::NavigationController(list));
        return list;
    }

    // The editor pushed over a plain screen, as the list pushes it.
    TutorEditViewController* openEditor(const TutorModel& tutor) {
        // The plain screen below lets tests tell that the editor has left, by comparing top() with
        // below.
        below = new ui::ViewController();
        show(new ui::NavigationController(below));
        editor = new TutorEditViewController();
        editor->tutorModel = tutor;
        navigation->pushViewController(editor, false);
        settle();
        return editor;
    }

    void show(ui::NavigationController* nav) {
        navigation = nav;
        window->show();
        ui::setRootViewController(window, navigation);
        // Makes the window active so clicks and key events reach its focused widget.
        QApplication::setActiveWindow(window);
        settle();
    }

    void advance(double seconds) {
        time.advance(seconds);
        settle();
    }

    // Three rounds, because events posted by a timer or a layout pass may need another pass of
    // each.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            time.runUntilIdle();
            ui::layoutIfNeeded(window);
        }
    }

    // Waits (real time) for the backend while virtual time stands still.
    bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
        return waitUntil(
            [&] {
                // Firing due timers without moving time lets backend replies be delivered while
                // virtual time stays still.
                time.advance(0);
                return condition();
            },
            ms);
    }

    // Clicks a button and lets its throttled tap through.
    void tap(QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
    }

    void screenshot(const QString& name) {
        if (!screenshotsWanted()) return;
        processEventsFor(800);  // springs and pushes come to rest
        settle();
        saveScreenshot(window->grab().toImage(), name);
    }

    bool logged(const std::string& prefix) const {
        // rfind from position 0 matches only at the start, so this is a prefix test.
        return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    // Null when no screen has been shown yet.
    ui::ViewController* top() const { return navigation ? navigation->topViewController() : nullptr; }

    VirtualTime time;
    LoopbackBackend backend;
    QPointer<ui::Window> window;
    QPointer<ui::NavigationController> navigation;
    QPointer<TutorDragViewController> list;
    QPointer<TutorEditViewController> editor;
    QPointer<ui::ViewController> below;
    std::vector<std::string> logs;
    oxulog::Sink previousSink;
};
