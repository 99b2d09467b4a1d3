#include "RoadDriver.h"
#include "RoadSteps.h"
#include "RoadTutorSupport.h"

namespace {
// The shipped configuration's first tutor and its first task.
const QString shippedTask = QStringLiteral("Polish an email");
const QString shippedTaskPrompt = QStringLiteral("Rewrite this email so it is clear and polite");

// The tutor drafted from one sentence, as the person renames it, and the task given an emoji.
const QString tutorIdea = QStringLiteral("a chess coach for beginners");
const QString tutorName = QStringLiteral("Chess Coach");
const QString editedTask = QStringLiteral("Explain a topic");
const QString thumbsUp = QString::fromUcs4(U"\U0001F44D");
const QString thumbsUpMediumTone = QString::fromUcs4(U"\U0001F44D\U0001F3FD");

QWidget* appWindow(RoadDriver& road) {
    QWidget* tab = road.find(QStringLiteral("AI"));
    return tab ? tab->window() : nullptr;
}

bool backOnTheAITab(RoadDriver& road, QWidget* window) {
    return waitUntil([&] { return road.isTabOn(QStringLiteral("AI")); }, RoadDriver::patience) &&
           roadtutor::screensAtRest(window);
}
}  // namespace

namespace road {

void startATask(RoadDriver& road) {
    QWidget* window = appWindow(road);
    ASSERT_NE(window, nullptr);
    QWidget* task = roadtutor::scrollTo(road, shippedTask);
    ASSERT_NE(task, nullptr) << "the AI tab shows no \"" << shippedTask.toStdString() << "\"";
    road.clickAt(task);

    // The conversation opens and the backend's greeting for the task arrives.
    ASSERT_NE(road.findContaining(shippedTaskPrompt), nullptr) << "no greeting arrived";
    ASSERT_TRUE(roadtutor::screensAtRest(window));
    road.screenshot(QStringLiteral("task-conversation"));

    ASSERT_TRUE(road.click(QStringLiteral("Back")));
    ASSERT_TRUE(backOnTheAITab(road, window));
    // The task is now among the recent ones.
    ASSERT_NE(roadtutor::scrollTo(road, QStringLiteral("Recently")), nullptr);
    ASSERT_TRUE(roadtutor::screensAtRest(window));
    road.screenshot(QStringLiteral("ai-tab-recent-task"));
}

void makeAndEditATutor(RoadDriver& road) {
    QWidget* window = appWindow(road);
    ASSERT_NE(window, nullptr);

    // "…" → Edit Tutor → the tutor list.
    ASSERT_TRUE(road.click(QStringLiteral("More")));
    ASSERT_TRUE(road.click(QStringLiteral("Edit Tutor")));
    ASSERT_TRUE(roadtutor::arriveAt(road, window, QStringLiteral("Writing Coach")));
    road.screenshot(QStringLiteral("tutor-list"));

    // A tutor from one sentence: the backend drafts it and the editor opens with the draft.
    ASSERT_TRUE(road.click(QStringLiteral("Add")));
    ASSERT_TRUE(road.typeInto(QStringLiteral("Describe the tutor here"), tutorIdea));
    road.screenshot(QStringLiteral("tutor-create"));
    ASSERT_TRUE(road.click(QStringLiteral("Create")));
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Describe the tutor here")));
    ASSERT_TRUE(roadtutor::arriveAt(road, window, QStringLiteral("System Prompt"))) << "no editor opened with a draft";
    ASSERT_TRUE(road.waitFor(editedTask));

    // Renamed, and one of its tasks given a thumbs-up in a medium skin tone.
    ASSERT_TRUE(roadtutor::replaceText(road, QStringLiteral("Ex: English Tutor"), tutorName));
    road.screenshot(QStringLiteral("tutor-editor-draft"));
    ASSERT_TRUE(road.click(QStringLiteral("Edit tasks")));
    ASSERT_TRUE(roadtutor::arriveAt(road, window, QStringLiteral("Add")));
    road.screenshot(QStringLiteral("task-list"));
    ASSERT_TRUE(road.click(editedTask));
    ASSERT_TRUE(roadtutor::arriveAt(road, window, QStringLiteral("Select")));
    ASSERT_TRUE(road.click(QStringLiteral("Select")));
    ASSERT_TRUE(roadtutor::arriveAt(road, window, QStringLiteral("Search"))) << "the emoji picker did not come up";
    ASSERT_TRUE(road.typeInto(QStringLiteral("Search"), QStringLiteral("thumbs up")));
    road.screenshot(QStringLiteral("emoji-picker"));
    ASSERT_NO_FATAL_FAILURE(roadtutor::pickTonedEmoji(window, thumbsUp, thumbsUpMediumTone));
    ASSERT_TRUE(waitUntil([&] { return roadtutor::shownEmojiGrid(window) == nullptr; }, RoadDriver::patience));
    ASSERT_TRUE(road.waitFor(thumbsUpMediumTone)) << "the task editor does not show the picked emoji";
    road.screenshot(QStringLiteral("task-editor"));
    ASSERT_TRUE(road.click(QStringLiteral("Save")));

    // Back on the task list, then the editor, both showing the toned emoji; the tutor saved.
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Select")));
    ASSERT_TRUE(roadtutor::arriveAt(road, window, thumbsUpMediumTone));
    ASSERT_TRUE(road.click(QStringLiteral("Back")));
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Add")));
    ASSERT_TRUE(roadtutor::arriveAt(road, window, QStringLiteral("System Prompt")));
    ASSERT_NE(roadtutor::scrollTo(road, thumbsUpMediumTone), nullptr);
    road.screenshot(QStringLiteral("tutor-editor"));
    ASSERT_TRUE(road.click(QStringLiteral("Save")));
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("System Prompt")));
    ASSERT_TRUE(roadtutor::arriveAt(road, window, tutorName)) << "the tutor list does not show the new tutor";
    road.screenshot(QStringLiteral("tutor-list-saved"));
    ASSERT_TRUE(road.click(QStringLiteral("Back")));
    ASSERT_TRUE(backOnTheAITab(road, window));
    ASSERT_TRUE(roadtutor::screensAtRest(window));

    // Its chip under "Tasks by Tutor", and chosen, its task with the toned emoji.
    QWidget* chip = roadtutor::scrollTo(road, tutorName);
    ASSERT_NE(chip, nullptr) << "no chip for \"" << tutorName.toStdString() << "\"";
    road.clickAt(chip);
    ASSERT_NE(roadtutor::scrollTo(road, editedTask), nullptr);
    ASSERT_NE(roadtutor::scrollTo(road, thumbsUpMediumTone), nullptr);
    road.screenshot(QStringLiteral("ai-tab-new-tutor"));
}

void tutorsAreStillThere(RoadDriver& road) {
    QWidget* window = appWindow(road);
    ASSERT_NE(window, nullptr);
    QWidget* chip = roadtutor::scrollTo(road, tutorName);
    ASSERT_NE(chip, nullptr) << "the new tutor's chip is gone";
    road.clickAt(chip);
    ASSERT_NE(roadtutor::scrollTo(road, editedTask), nullptr) << "its task is gone";
    EXPECT_NE(roadtutor::scrollTo(road, thumbsUpMediumTone), nullptr) << "its task lost the toned emoji";
    road.screenshot(QStringLiteral("relaunch-new-tutor"));

    // The task conversation is in the history.
    ASSERT_TRUE(road.click(QStringLiteral("Chat")));
    EXPECT_TRUE(road.waitFor(shippedTask)) << "the task conversation is not in the Chat tab";
    road.screenshot(QStringLiteral("relaunch-task-conversation"));
    ASSERT_TRUE(road.click(QStringLiteral("AI")));
    ASSERT_TRUE(backOnTheAITab(road, window));
}

}  // namespace road
