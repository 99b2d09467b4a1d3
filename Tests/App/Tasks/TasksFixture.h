/*
 * Provides the shared state and helpers for the task-screen tests. SetUp waits for the remote
 * config to arrive, turns off the tab-bar popup, routes log lines into logs and installs fixed
 * limits. It then stores one tutor with three tasks, seeds the working relay with those tasks and
 * creates the main window. show builds a fresh root-plus-screen navigation stack on that window.
 * click, settle and waitForTransitions pump events and layout so that taps and pushes have
 * finished before the tests assert. TearDown deletes the window, restores the earlier log sink and
 * flushes deferred deletions.
 */
#pragma once

#include "EventLoop.h"
#include "Screenshots.h"

#include "Bases/TabbarViewModel.h"
#include "Emoji/EmojiGlyphCache.h"
#include "Emoji/EmojiPickerViewController.h"
#include "Foundation/Log.h"
#include "Models/TutorModel.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Cell/Task/TaskDragCell.h"
#include "Views/Popup/NotificationPopup.h"
#include "Views/TabHome/TabHomeViewModel.h"
#include "Views/TabHome/TaskDragViewController.h"
#include "Views/TabHome/TaskEditViewController.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The task screens on a phone-sized window over the shared managers: a stored tutor with three
// tasks whose tasks are the working list (as the tutor editor leaves it), and known limits.
class TasksFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TabbarViewModel::shared();
        // The limits are overwritten only after the config has arrived; the wait is bounded by
        // 10000.
        ASSERT_TRUE(waitUntil([] { return RemoteConfigManagerImpl::shared().didGetConfigPublisher.value(); }, 10000));
        ModelManagerImpl::shared().showTabbarPopupPublisher.accept(false);
        // The sink in place before is kept so TearDown can put it back.
        previousSink = oxulog::setSink([this](std::string_view line) { logs.emplace_back(line); });
        // task_name 5 and tutor_des 6 are the limits the task editor's limit cases are written
        // against.
        limits().accept(LimitConfigModel{.tutor_name = 30, .tutor_des = 6, .tutor_base_prompt = 500, .task_name = 5,
                                         .task_prompt = 200, .chat = 1000, .chat_name = 40});
        tutor.id = "1700000000";
        tutor.name = "Editor";
        // Each task's prompt is its name plus " prompt", which gives Beta prompt and Alpha prompt
        // in the tests.
        tutor.taskList = {task("A1", "Alpha", "🅰️"), task("B2", "Beta", "🐝"), task("C3", "Gamma", "🌊")};
        UserDefaultService::shared().setTutorList({tutor});
        working().accept(tutor.taskList);
        window = new ui::Window();
        ui::Screen::shared().setMainWindow(window);
    }
    void TearDown() override {
        delete window.data();
        oxulog::setSink(previousSink);
        // Objects queued with deleteLater during the test are destroyed here rather than in the
        // next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static TaskModel task(const std::string& id, const std::string& name, const std::string& avatar) {
        return TaskModel{id, name, avatar, name + " prompt", name + " description"};
    }
    static rx::BehaviorRelay<std::vector<TaskModel>>& working() { return ModelManagerImpl::shared().taskEditListPublisher; }
    static rx::BehaviorRelay<LimitConfigModel>& limits() { return RemoteConfigManagerImpl::shared().limitConfigPublisher; }
    static std::vector<std::string> ids(const std::vector<TaskModel>& tasks) {
        std::vector<std::string> out;
        for (const auto& t : tasks) out.push_back(t.id);
        return out;
    }
    // The stored tutor is the only one set, hence index 0; at throws if the list is empty.
    static std::vector<std::string> storedIds() { return ids(UserDefaultService::shared().tutorList().at(0).taskList); }

    // A navigation stack with the screen on top of a plain root, as the tutor editor pushes it.
    template <class Screen>
    Screen* show(Screen* screen) {
        // Each call installs a new navigation controller as the window's root. The screen is
        // pushed without animation, so the stack is ready after settle.
        auto* root = new ui::ViewController();
        nav = new ui::NavigationController(root);
        window->setRootView(nav);
        window->show();
        nav->pushViewController(screen, false);
        settle();
        return screen;
    }
    void settle() {
        // Three rounds let work posted by one pass run: events that dirty layout and layout that
        // posts events.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            ui::layoutIfNeeded(window);
        }
    }
    void waitForTransitions() {
        // A navigation controller already deleted counts as having no transition.
        waitUntil([this] { return !nav || !nav->isTransitioning(); });
        settle();
    }
    // A click, then the throttled tap stream and the main queue get their turn.
    void click(QWidget* widget, QPoint at = {}) {
        // A null point means the widget's centre.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
        settle();
    }
    void screenshot(const QString& name) {
        if (!screenshotsWanted()) return;
        settle();
        processEventsFor(700);
        waitUntil([] { return EmojiGlyphCache::shared().isIdle(); });
        settle();
        saveScreenshot(window->grab().toImage(), name);
    }

    TutorModel tutor;
    // QPointer becomes null when the window is deleted, so TearDown and later access see it gone.
    QPointer<ui::Window> window;
    QPointer<ui::NavigationController> nav;
    std::vector<std::string> logs;
    oxulog::Sink previousSink;
};
