/*
 * Checks the voice chooser popup. Tapping any of its four buttons stores that voice in the shared
 * defaults and keeps the existing mute flag. The tap also publishes the choice once on the
 * manager's voice publisher, asks the presenting screen's audio service for "<voice>.mp3" and
 * dismisses the popup. SettingsScreen acts as both presenter and PopupVoiceDelegate, and its
 * RecordingAudioService records the sample requests. The second test drives the popup without
 * presenting it: two quick taps each play their sample, and a deleted delegate costs only the
 * sample.
 */
#include "PopupTestSupport.h"

#include "Services/ModelManagerImpl.h"
#include "Views/Popup/PopupVoices.h"
#include "Widgets/ViewController.h"

#include <gtest/gtest.h>

using namespace popuptest;

namespace {

// The settings tab's part: it presents the chooser and owns the sample player.
struct SettingsScreen : ui::ViewController, PopupVoiceDelegate {
    // Records each file name asked of it in requested instead of playing it; the first test clears
    // it before each case.
    RecordingAudioService player;
    AudioService& audioService() override { return player; }
};

}  // namespace

TEST(PopupVoices, EachVoiceIsStoredAndPublishedWithMuteKeptAndItsSamplePlayed) {
    VirtualTime time;
    ModelManagerImpl manager(UserDefaultService::shared());
    Stage stage;
    auto* settings = stage.host(new SettingsScreen);
    std::vector<VoiceConfigModel> published;
    rx::DisposeBag bag;
    manager.voiceConfigPublisher.asObservable()
        .subscribe([&](const VoiceConfigModel& v) { published.push_back(v); })
        .disposedBy(bag);

    struct Case {
        int row;
        const char* voice;
        bool muted;
    };
    for (const Case c : {Case{1, "alloy", true}, Case{2, "echo", false}, Case{3, "nova", true}, Case{4, "onyx", false}}) {
        SCOPED_TRACE(c.voice);
        // The stored voice is reset to one the chooser never offers, with the case's mute flag, so
        // the tap must change the voice yet carry the flag over; published is cleared after this
        // so only the chooser's emission is counted.
        manager.setVoiceConfig(VoiceConfigModel{.voiceID = "other", .isMute = c.muted});
        published.clear();
        settings->player.requested.clear();

        auto* chooser = new PopupVoices(manager);
        chooser->modalPresentationStyle = ui::PresentationStyle::popover;
        chooser->preferredContentSize = QSizeF(75, 163);
        chooser->popover.sourceView = settings;
        chooser->setDelegate(settings);
        settings->present(chooser, false);
        ui::layoutIfNeeded(chooser);
        ui::Button* buttons[] = {chooser->voice1Button, chooser->voice2Button, chooser->voice3Button, chooser->voice4Button};
        tap(buttons[c.row - 1]);
        // Runs queued work, such as the dismissal and the sample request, before the checks.
        time.advance(0);

        const VoiceConfigModel expected{.voiceID = c.voice, .isMute = c.muted};
        EXPECT_EQ(UserDefaultService::shared().voiceConfig(), expected);
        EXPECT_EQ(published, std::vector<VoiceConfigModel>{expected});
        EXPECT_EQ(settings->player.requested, std::vector<std::string>{std::string(c.voice) + ".mp3"});
        EXPECT_EQ(settings->presentedViewController(), nullptr);
    }
}

TEST(PopupVoices, EveryTapActsAndAGonePresenterOnlyLosesTheSample) {
    VirtualTime time;
    ModelManagerImpl manager(UserDefaultService::shared());
    PopupVoices chooser(manager);
    chooser.resize(75, 163);
    chooser.show();
    SettingsScreen settings;
    chooser.setDelegate(&settings);
    tap(chooser.voice2Button);
    tap(chooser.voice4Button);
    time.advance(0);
    EXPECT_EQ(settings.player.requested, (std::vector<std::string>{"echo.mp3", "onyx.mp3"}));

    auto* gone = new SettingsScreen;
    chooser.setDelegate(gone);
    delete gone;
    tap(chooser.voice3Button);
    time.advance(0);
    EXPECT_EQ(manager.voiceConfig().voiceID, "nova");
}
