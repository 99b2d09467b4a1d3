// Settings on the road: another voice (heard in the next reply), haptics off, another app icon,
// and after the relaunch all three still chosen.
#include "DevBackendProcess.h"
#include "RoadDriver.h"
#include "RoadSettingsSupport.h"
#include "RoadSteps.h"

#include "Views/Components/AppColor.h"

#include <QAbstractButton>
#include <QIcon>
#include <QImage>

#include <cstdlib>

using namespace road::settings;

namespace {
// The voice chosen over the first one, as the chooser shows it and as the speech service gets it.
const QString firstVoice = QStringLiteral("Oxu 1");
const QString chosenVoice = QStringLiteral("Oxu 3");
const QString chosenVoiceId = QStringLiteral("nova");
const QString lastVoice = QStringLiteral("Oxu 4");
const QString firstIcon = QStringLiteral("App icon 1");
const QString chosenIcon = QStringLiteral("App icon 2");
const QString chosenIconPicture = QStringLiteral(":/Images/AppIcon_2.svg");
const QString firstIconPicture = QStringLiteral(":/Images/AppIcon_1.svg");
const QString question = QStringLiteral("Which voice is this?");

// Whether two icons look the same at the size a title bar shows them.
bool looksLike(const QIcon& icon, const QString& picture) {
    const QSize size(32, 32);
    return !icon.isNull() && icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32) ==
                                 QIcon(picture).pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

// A marked icon preview is framed: a ring in the text colour at its edge, then a gap of the page's
// colour before the picture. An unmarked one shows its picture out to the edge.
bool looksMarked(QWidget* preview) {
    QWidget* window = preview->window();
    const QImage shot = window->grab().toImage();
    const QPoint left = preview->mapTo(window, QPoint(0, preview->height() / 2));
    // Still sliding in from outside the window: not yet seen.
    if (!shot.rect().contains(left + QPoint(-3, 0)) || !shot.rect().contains(left + QPoint(3, 0))) return false;
    const QColor page = shot.pixelColor(left + QPoint(-3, 0));
    const QColor ring = shot.pixelColor(left + QPoint(1, 0));
    const QColor gap = shot.pixelColor(left + QPoint(3, 0));
    return near(ring, AppColor::primaryText) && near(gap, page);
}

// The icon chooser's two previews, once they show: the chosen one marked, the other not.
::testing::AssertionResult chooserMarks(RoadDriver& road, const QString& marked, const QString& unmarked) {
    QWidget* markedPreview = road.find(marked);
    QWidget* unmarkedPreview = road.find(unmarked);
    if (!markedPreview || !unmarkedPreview) return ::testing::AssertionFailure() << "the icon chooser shows no previews";
    if (waitUntil([&] { return looksMarked(markedPreview) && !looksMarked(unmarkedPreview); }, RoadDriver::patience))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << marked.toStdString() << " is not the one marked";
}

// The voices the dev backend was asked to speak in, from its printed lines after `from`.
QStringList voicesSpokenSince(const DevBackendProcess& backend, qsizetype from) {
    static const QRegularExpression speech(QStringLiteral("^oxu-dev-backend: speech in voice \"([^\"]*)\""));
    QStringList voices;
    const QStringList& lines = backend.lines();
    for (qsizetype i = from; i < lines.size(); ++i)
        if (const auto match = speech.match(lines[i]); match.hasMatch()) voices.append(match.captured(1));
    return voices;
}

// From the AI tab: a question asked on its bar; its reply, read on arrival and again with "Read"
// from the reply's menu, is asked of the speech service in the chosen voice only. Back on the
// AI tab after.
void hearTheNextReplyInTheChosenVoice(RoadDriver& road) {
    DevBackendProcess* backend = DevBackendProcess::running();
    ASSERT_NE(backend, nullptr) << "the road's dev backend is not running";
    const qsizetype linesBefore = backend->lines().size();
    ASSERT_NO_FATAL_FAILURE(askOnTheHomeBarAndWaitForTheReply(road, question));
    QWidget* reply = road.findContaining(QStringLiteral("You asked: \"%1\"").arg(question));
    ASSERT_NE(reply, nullptr);
    road.rightClickAt(reply);
    ASSERT_TRUE(road.chooseFromMenu(QStringLiteral("Read")));
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("Reading aloud")));
    ASSERT_TRUE(waitUntil([&] { return !voicesSpokenSince(*backend, linesBefore).isEmpty(); }, RoadDriver::patience))
        << "the reply was not read aloud";
    const QStringList voices = voicesSpokenSince(*backend, linesBefore);
    EXPECT_EQ(voices.count(chosenVoiceId), voices.size()) << "read in " << voices.join(QStringLiteral(", ")).toStdString();
    road.screenshot(QStringLiteral("reply-in-the-chosen-voice"));
    ASSERT_TRUE(road.click(QStringLiteral("Back")));
    ASSERT_TRUE(waitUntil([&] { return road.isTabOn(QStringLiteral("AI")); }, RoadDriver::patience));
}

QAbstractButton* hapticSwitch(RoadDriver& road) { return qobject_cast<QAbstractButton*>(road.find(QStringLiteral("Haptic Feedback"))); }
}  // namespace

namespace road {

void changeTheSettings(RoadDriver& road) {
    ASSERT_TRUE(openTab(road, QStringLiteral("Settings")));
    // The voice pill shows the voice in use: the first one, nothing having changed it yet.
    ASSERT_TRUE(road.click(firstVoice));
    ASSERT_TRUE(road.waitFor(lastVoice)) << "the voice chooser did not open";
    road.screenshot(QStringLiteral("settings-voices"));
    ASSERT_TRUE(road.click(chosenVoice));
    ASSERT_TRUE(road.waitUntilGone(lastVoice)) << "the voice chooser stayed open";
    ASSERT_TRUE(road.waitFor(chosenVoice)) << "the voice pill does not show the chosen voice";
    EXPECT_TRUE(road.visibleShowing(firstVoice).empty());

    QAbstractButton* haptics = hapticSwitch(road);
    ASSERT_NE(haptics, nullptr) << "no haptic feedback switch";
    EXPECT_TRUE(haptics->isChecked()) << "haptic feedback starts on";
    road.clickAt(haptics);
    ASSERT_TRUE(waitUntil([&] { return !haptics->isChecked(); }, RoadDriver::patience)) << "the switch did not turn off";

    // The icon chooser opens on the icon in use; the other one, selected, becomes the app's icon.
    QWidget* window = haptics->window();
    ASSERT_TRUE(road.click(QStringLiteral("Change app icon")));
    ASSERT_TRUE(road.waitFor(QStringLiteral("App Icon")));
    ASSERT_TRUE(chooserMarks(road, firstIcon, chosenIcon));
    EXPECT_TRUE(looksLike(window->windowIcon(), firstIconPicture)) << "the window starts with the first icon";
    ASSERT_TRUE(road.click(chosenIcon));
    ASSERT_TRUE(chooserMarks(road, chosenIcon, firstIcon));
    ASSERT_TRUE(road.click(QStringLiteral("Select")));
    EXPECT_TRUE(waitUntil([&] { return looksLike(window->windowIcon(), chosenIconPicture); }, RoadDriver::patience))
        << "the window's icon is not the chosen one";
    road.screenshot(QStringLiteral("app-icon-chosen"));
    ASSERT_TRUE(road.click(QStringLiteral("Back")));
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("App Icon")));
    road.screenshot(QStringLiteral("settings-changed"));

    ASSERT_TRUE(openTab(road, QStringLiteral("AI")));
    ASSERT_NO_FATAL_FAILURE(hearTheNextReplyInTheChosenVoice(road));
}

void settingsAreStillThere(RoadDriver& road) {
    ASSERT_TRUE(openTab(road, QStringLiteral("Settings")));
    EXPECT_TRUE(road.waitFor(chosenVoice)) << "the voice pill does not show the chosen voice";
    EXPECT_TRUE(road.visibleShowing(firstVoice).empty());
    QAbstractButton* haptics = hapticSwitch(road);
    ASSERT_NE(haptics, nullptr) << "no haptic feedback switch";
    EXPECT_FALSE(haptics->isChecked()) << "haptic feedback is on again";
    EXPECT_TRUE(looksLike(haptics->window()->windowIcon(), chosenIconPicture)) << "the window's icon is not the chosen one";
    road.screenshot(QStringLiteral("relaunch-settings"));

    ASSERT_TRUE(road.click(QStringLiteral("Change app icon")));
    ASSERT_TRUE(road.waitFor(QStringLiteral("App Icon")));
    EXPECT_TRUE(chooserMarks(road, chosenIcon, firstIcon));
    road.screenshot(QStringLiteral("relaunch-app-icon"));
    ASSERT_TRUE(road.click(QStringLiteral("Back")));
    ASSERT_TRUE(road.waitUntilGone(QStringLiteral("App Icon")));
    ASSERT_TRUE(openTab(road, QStringLiteral("AI")));
}

}  // namespace road
