/*
 * Saves pictures of the tutor list, its create popup (empty, then loading) and the tutor editor
 * for a person to look over; it skips itself unless OXU_SCREENSHOTS is set.
 */
#include "TutorScreenFixture.h"

// Pictures of the tutor screens for looking at by eye (written only with OXU_SCREENSHOTS set).
class TutorScreenshots : public TutorScreenFixture {
protected:
    static std::vector<TutorModel> sampleTutors() {
        // The names include an accented letter, an emoji joined by a zero-width joiner and one
        // long enough to wrap, so the pictures show how such text lays out.
        return {tutor("1", "English Teacher", {task("K1", "Fix my grammar"), task("K2", "Explain an idiom")}, true),
                tutor("2", "Gym Coach", {}, true),
                tutor("3", "Émile, French at the market"),
                tutor("4", "\U0001F9D1\u200D\U0001F373 Cooking buddy"),
                tutor("5", "Chess coach for beginners with a rather long name that wraps")};
    }
};

TEST_F(TutorScreenshots, ListPopupAndEditors) {
    if (!screenshotsWanted()) GTEST_SKIP() << "OXU_SCREENSHOTS is not set";
    setTutors(sampleTutors());
    openList();
    screenshot(QStringLiteral("tutors-list"));

    tap(list->baseHeader->plusButton);
    // Moves time on so the popup opened by the tap shows in the picture.
    advance(0.1);
    screenshot(QStringLiteral("tutors-create-popup"));
    list->tutorCreatePopup->inputTextField->setText(QStringLiteral("A patient chess coach"));
    list->tutorCreatePopup->setLoading(true);
    // A fixed phase keeps the loading picture alike from run to run.
    list->tutorCreatePopup->loadingView->setPhase(0.3);
    screenshot(QStringLiteral("tutors-create-popup-loading"));
    list->hideTutorCreatePopup();

    TaskModel cooking = task("K3", "Plan a week of dinners");
    cooking.avatar = "\U0001F35D";
    cooking.description = "Five dinners, one shopping list, nothing fancy";
    openEditor(tutor("4", "Cooking buddy", {task("K1", "Fix my grammar"), cooking, task("K4", "Knife skills")}));
    screenshot(QStringLiteral("tutors-editor-user"));
    // An offset far past the editor's content, to show the far end of its task list.
    editor->scrollView->setContentOffset(10000);
    screenshot(QStringLiteral("tutors-editor-user-scrolled"));

    openEditor(sampleTutors()[0]);
    screenshot(QStringLiteral("tutors-editor-system"));
}
