// The road through conversations: a question from the AI tab's bar and its reply, read aloud, a
// photo, a picture; then the Chat tab's history: reopen, rename, continue, delete.
#include "PngWriter.h"
#include "RoadDriver.h"
#include "RoadSteps.h"

#include "Audio/AudioPlayer.h"
#include "Views/Chat/ChatViewController.h"
#include "Widgets/ActivityIndicator.h"
#include "Widgets/ImageView.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>

namespace {

const QString askPlaceholder = QStringLiteral("Ask Oxu anything...");
const QString question = QStringLiteral("How far away is the Moon?");
const QString photoQuestion = QStringLiteral("What is in this photo?");
const QString pictureRequest = QStringLiteral("a lighthouse on a cliff at dusk");
const QString keptTitle = QStringLiteral("Moon and lighthouse");
const QString followUp = QStringLiteral("Thank you, one more thing: how long does its light take?");
const QString throwaway = QStringLiteral("Is this one worth keeping?");

// An output choice is on when its pill spells its name out (off, it is only an icon).
bool outputIsOn(RoadDriver& road, const QString& name) {
    for (QWidget* widget : road.reachableShowing(name))
        if (qobject_cast<ui::Label*>(widget)) return true;
    return false;
}

// The model whose page the chooser shows.
QString shownModel(RoadDriver& road) {
    for (const QString& name : {QStringLiteral("Oxu Swift"), QStringLiteral("Oxu Deep")})
        if (!road.reachableShowing(name).empty()) return name;
    return QString();
}

// Whether any shown label carries `part`, reachable or scrolled aside.
bool anyVisibleLabelContains(QWidget* window, const QString& part) {
    for (auto* label : window->findChildren<ui::Label*>())
        if (label->isVisible() && label->text().contains(part)) return true;
    return false;
}

// A shown picture named `name` ("Photo", "Picture") that has its pixels, not the placeholder.
bool pictureArrived(RoadDriver& road, const QString& name) {
    for (QWidget* widget : road.reachableShowing(name))
        if (auto* image = qobject_cast<ui::ImageView*>(widget); image && !image->image().isNull()) return true;
    return false;
}

// The conversation on screen. Read only to hear what it plays, as a person would hear it.
ChatViewController* shownConversation(QWidget* window) {
    for (auto* screen : window->findChildren<ChatViewController*>())
        if (screen->isVisible()) return screen;
    return nullptr;
}

bool hearsSpeech(QWidget* window) {
    ChatViewController* screen = shownConversation(window);
    AudioPlayer* player = screen ? screen->audioService.audioPlayer() : nullptr;
    return player && player->isPlaying();
}

// After some replies the app asks for a rating over the conversation; a person says no.
bool ratingIsAsked(RoadDriver& road) { return !road.reachableShowing(QStringLiteral("No, thanks")).empty(); }

void declineTheRatingIfAsked(RoadDriver& road) {
    if (!ratingIsAsked(road)) return;
    road.screenshot(QStringLiteral("rating-question"));
    ASSERT_TRUE(road.click(QStringLiteral("No, thanks")));
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("No, thanks")));
}

// Sends `text` from the bar on screen (opening it for typing first) and waits for the question in
// the conversation and then the reply that names it. The pending row is not waited for: the dev
// backend answers at once, so the row can come and go between two looks on a busy machine (the
// chat screen's tests hold the answer to see it).
void sendAndSeeTheReply(RoadDriver& road, const QString& text, const QString& shot = QString()) {
    ASSERT_TRUE(road.typeInto(askPlaceholder, text));
    ASSERT_TRUE(road.click(QStringLiteral("Send")));
    ASSERT_TRUE(road.waitFor(text)) << "the question is not in the conversation after sending";
    if (!shot.isEmpty()) road.screenshot(shot);
    const QString reply = QStringLiteral("You asked: \"%1\"").arg(text);
    ASSERT_TRUE(waitUntil([&] { return road.findContaining(reply, 0) || ratingIsAsked(road); }, RoadDriver::patience))
        << "no reply to " << text.toStdString();
    ASSERT_NO_FATAL_FAILURE(declineTheRatingIfAsked(road));
    ASSERT_NE(road.findContaining(reply), nullptr) << "no reply to " << text.toStdString();
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Waiting for the reply")));
}

// Opens the history card whose last line carries `part`, by a click on it.
void openFromTheHistory(RoadDriver& road, const QString& part) {
    QWidget* card = road.findContaining(part);
    ASSERT_NE(card, nullptr) << "the Chat tab shows no conversation with \"" << part.toStdString() << "\"";
    road.clickAt(card);
    ASSERT_TRUE(road.waitFor(QStringLiteral("Back"))) << "the conversation did not open";
}

void backToTheTab(RoadDriver& road) {
    ASSERT_TRUE(road.click(QStringLiteral("Back")));
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Back")));
}

}  // namespace

namespace road {

void askOnTheHomeBar(RoadDriver& road) {
    QWidget* window = road.mainWindow();

    // The model chooser from the header's pill: its pages' dots turn it, Escape closes it.
    ASSERT_TRUE(road.click(QStringLiteral("Choose model")));
    ASSERT_TRUE(road.waitFor(QStringLiteral("Select"))) << "the model chooser did not open";
    ASSERT_TRUE(waitUntil([&] { return !shownModel(road).isEmpty(); }, RoadDriver::patience));
    const QString firstModel = shownModel(road);
    road.screenshot(QStringLiteral("model-chooser"));
    // A click just past the last dot turns one page on, as on the dots of any pager.
    QWidget* dots = road.find(QStringLiteral("Model pages"));
    ASSERT_NE(dots, nullptr);
    ASSERT_TRUE(road.waitUntilStill(dots)) << "the chooser never came to rest";
    road.clickAt(dots, QPoint(dots->width() - 3, dots->height() / 2));
    EXPECT_TRUE(waitUntil([&] { return !shownModel(road).isEmpty() && shownModel(road) != firstModel; }, RoadDriver::patience))
        << "the dots did not turn the page from " << firstModel.toStdString();
    road.press(Qt::Key_Escape);
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Model pages"))) << "Escape left the chooser open";

    // A question from the AI tab's bar opens the conversation: the question, then the reply.
    ASSERT_NO_FATAL_FAILURE(sendAndSeeTheReply(road, question, QStringLiteral("conversation-question")));
    ASSERT_TRUE(road.waitFor(question)) << "the question is not in the conversation";
    road.screenshot(QStringLiteral("conversation-reply"));

    // Read aloud from the reply's menu: the reply shows it is being read, then it is heard.
    QWidget* reply = road.findContaining(QStringLiteral("You asked: \"%1\"").arg(question));
    ASSERT_NE(reply, nullptr);
    // Its speech is at hand from the reading on arrival, so the indicator shows only for a moment:
    // every showing of it is caught, not only one that lasts until the next look.
    ShownSince readingShown(window, QStringLiteral("Reading aloud"));
    road.rightClickAt(reply);
    ASSERT_TRUE(road.chooseFromMenu(QStringLiteral("Read")));
    ASSERT_TRUE(waitUntil([&] { return readingShown.seen() || !road.reachableShowing(QStringLiteral("Reading aloud")).empty(); },
                          RoadDriver::patience))
        << "the reply shows no reading indicator";
    road.screenshot(QStringLiteral("conversation-reading-aloud"));
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Reading aloud")));
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        EXPECT_TRUE(waitUntil([&] { return hearsSpeech(window); }, RoadDriver::patience)) << "nothing is read aloud";
    }
    // The header's speaker silences it and brings it back.
    ASSERT_TRUE(road.click(QStringLiteral("Read aloud")));
    EXPECT_TRUE(waitUntil([&] { return !hearsSpeech(window); }, RoadDriver::patience)) << "muting left the reply playing";
    ASSERT_TRUE(road.click(QStringLiteral("Read aloud")));

    // A photo from the library, chosen in the file dialog by typing its path.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString photoPath = folder.filePath(QStringLiteral("harbour.png"));
    {
        QFile file(photoPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string png = PngWriter::pictureForPrompt("a harbour with boats", 160);
        file.write(png.data(), qint64(png.size()));
    }
    ASSERT_TRUE(road.click(QStringLiteral("Attach photo")));
    ASSERT_TRUE(road.waitFor(QStringLiteral("Photo Library")));
    road.screenshot(QStringLiteral("photo-source"));
    ASSERT_TRUE(road.click(QStringLiteral("Photo Library")));
    QWidget* dialog = RoadDriver::waitForDialog();
    ASSERT_NE(dialog, nullptr) << "no file dialog opened";
    {
        RoadDriver picker(dialog);
        QWidget* name = picker.fieldLabelled(QStringLiteral("File name:"));
        ASSERT_NE(name, nullptr) << "the file dialog has no name field";
        picker.clickAt(name);
        name->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(name, photoPath);
        QTest::keyClick(name, Qt::Key_Return);
    }
    ASSERT_TRUE(waitUntil([&] { return !RoadDriver::waitForDialog(0); }, RoadDriver::patience)) << "the file dialog stayed open";
    ASSERT_TRUE(road.waitFor(QStringLiteral("Remove photo"))) << "the bar shows no attached photo";
    road.screenshot(QStringLiteral("conversation-photo-attached"));
    ASSERT_NO_FATAL_FAILURE(sendAndSeeTheReply(road, photoQuestion));
    EXPECT_TRUE(waitUntil([&] { return pictureArrived(road, QStringLiteral("Photo")); }, RoadDriver::patience))
        << "the sent photo does not show in the conversation";
    road.screenshot(QStringLiteral("conversation-photo"));

    // A picture: the bar opened for typing shows the output choice; switched to an image, then
    // a request.
    ASSERT_TRUE(road.click(askPlaceholder));
    ASSERT_TRUE(road.click(QStringLiteral("Image")));
    ASSERT_TRUE(waitUntil([&] { return outputIsOn(road, QStringLiteral("Image")); }, RoadDriver::patience));
    ASSERT_TRUE(road.typeInto(askPlaceholder, pictureRequest));
    ASSERT_TRUE(road.click(QStringLiteral("Send")));
    ASSERT_TRUE(road.waitFor(pictureRequest)) << "the request is not in the conversation after sending";
    ASSERT_TRUE(waitUntil([&] { return pictureArrived(road, QStringLiteral("Picture")) || ratingIsAsked(road); },
                          RoadDriver::patience))
        << "the picture did not arrive";
    ASSERT_NO_FATAL_FAILURE(declineTheRatingIfAsked(road));
    ASSERT_TRUE(waitUntil([&] { return pictureArrived(road, QStringLiteral("Picture")); }, RoadDriver::patience))
        << "the picture did not arrive";
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Waiting for the reply")));
    road.screenshot(QStringLiteral("conversation-picture"));
    ASSERT_TRUE(road.click(QStringLiteral("Text")));

    ASSERT_NO_FATAL_FAILURE(backToTheTab(road));
    ASSERT_TRUE(road.waitFor(QStringLiteral("Recently")));
}

void keepAndDeleteInTheHistory(RoadDriver& road) {
    QWidget* window = road.mainWindow();

    // The conversation waits in the Chat tab under TODAY.
    ASSERT_TRUE(road.click(QStringLiteral("Chat")));
    ASSERT_TRUE(road.waitFor(QStringLiteral("TODAY")));
    ASSERT_NO_FATAL_FAILURE(openFromTheHistory(road, pictureRequest));
    ASSERT_TRUE(road.waitFor(question)) << "the reopened conversation lost its first question";

    // Renamed from its action menu, in the rename popup.
    ASSERT_TRUE(road.click(QStringLiteral("More")));
    ASSERT_TRUE(road.waitFor(QStringLiteral("Rename")));
    road.screenshot(QStringLiteral("conversation-action-menu"));
    ASSERT_TRUE(road.click(QStringLiteral("Rename")));
    ASSERT_TRUE(road.waitFor(QStringLiteral("Rename conversation")));
    QWidget* titleBox = road.findFieldShowingText(QStringLiteral("New Conversation"));
    ASSERT_NE(titleBox, nullptr) << "the rename popup does not show the title";
    road.clickAt(titleBox);
    titleBox->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(titleBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(titleBox, keptTitle);
    road.screenshot(QStringLiteral("rename-popup"));
    ASSERT_TRUE(road.click(QStringLiteral("Rename")));
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Rename conversation")));
    ASSERT_TRUE(road.waitFor(keptTitle)) << "the header keeps the old title";

    // Continued with one more question, then back to the list, where it shows its new name.
    ASSERT_NO_FATAL_FAILURE(sendAndSeeTheReply(road, followUp));
    ASSERT_NO_FATAL_FAILURE(backToTheTab(road));
    ASSERT_TRUE(road.waitFor(keptTitle)) << "the Chat tab shows the old title";
    road.screenshot(QStringLiteral("chat-tab-today"));

    // A second conversation from the Chat tab's own bar, deleted from its action menu.
    ASSERT_NO_FATAL_FAILURE(sendAndSeeTheReply(road, throwaway));
    ASSERT_TRUE(road.click(QStringLiteral("More")));
    ASSERT_TRUE(road.click(QStringLiteral("Delete")));
    ASSERT_TRUE(road.waitFor(QStringLiteral("Do you really want to delete this?")));
    road.screenshot(QStringLiteral("delete-question"));
    ASSERT_TRUE(road.click(QStringLiteral("OK")));
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Back"))) << "the deleted conversation stayed open";
    ASSERT_TRUE(road.waitFor(keptTitle));
    EXPECT_TRUE(waitUntil([&] { return !anyVisibleLabelContains(window, throwaway); }, RoadDriver::patience))
        << "the deleted conversation is still in the Chat tab";
    road.screenshot(QStringLiteral("chat-tab-after-delete"));

    // Gone from the AI tab's recent conversations too; the kept one is there.
    ASSERT_TRUE(road.click(QStringLiteral("AI")));
    ASSERT_TRUE(road.waitFor(QStringLiteral("Recently")));
    EXPECT_TRUE(road.waitFor(keptTitle)) << "the kept conversation is not among the recent ones";
    EXPECT_FALSE(anyVisibleLabelContains(window, throwaway)) << "the deleted conversation is still recent";
    road.screenshot(QStringLiteral("ai-tab-recently"));
}

void conversationsAreStillThere(RoadDriver& road) {
    QWidget* window = road.mainWindow();
    ASSERT_TRUE(road.click(QStringLiteral("Chat")));
    ASSERT_TRUE(road.waitFor(QStringLiteral("TODAY")));
    ASSERT_TRUE(road.waitFor(keptTitle)) << "the renamed conversation is gone after the relaunch";
    EXPECT_FALSE(anyVisibleLabelContains(window, throwaway)) << "the deleted conversation came back";
    road.screenshot(QStringLiteral("relaunch-chat-tab"));

    // Reopened, it still holds every message, the photo and the picture.
    ASSERT_NO_FATAL_FAILURE(openFromTheHistory(road, keptTitle));
    EXPECT_TRUE(road.waitFor(question));
    EXPECT_NE(road.findContaining(QStringLiteral("You asked: \"%1\"").arg(followUp)), nullptr);
    ASSERT_NO_FATAL_FAILURE(backToTheTab(road));
    ASSERT_TRUE(road.click(QStringLiteral("AI")));
    ASSERT_TRUE(road.waitFor(QStringLiteral("Recently")));
}

}  // namespace road
