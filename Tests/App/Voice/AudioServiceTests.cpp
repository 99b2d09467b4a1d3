/*
 * Exercises AudioService playback of bundled samples and of reply bytes, with clip ends reported
 * to a RecordingDelegate, and HapticsManager's light impact. The fixture takes the sound server
 * lock, captures log lines and installs the delegate before each test. Tests that need real
 * decoding skip when the helper tools or an audio output are absent. Name checks confirm which
 * sample names and extensions are looked up at all.
 */
#include "Services/AudioService.h"
#include "Services/HapticsManager.h"
#include "Services/UserDefaultService.h"

#include "Audio/AudioSession.h"
#include "Foundation/Log.h"

#include "AudioFixtures.h"
#include "EventLoop.h"
#include "VirtualTime.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>

#include <gtest/gtest.h>

namespace {

struct RecordingDelegate : AudioServiceDelegate {
    // One entry per finished clip: nullopt for a clean end, otherwise the error.
    std::vector<std::optional<Error>> calls;
    void audioServiceDidFinishPlaying(const std::optional<Error>& error) override { calls.push_back(error); }
};

struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        // Replaces the global log sink for the object's life; the destructor sets it to null, not
        // back to any earlier sink.
        oxulog::setSink([this](std::string_view text) { lines.emplace_back(text); });
    }
    ~LogCapture() { oxulog::setSink(nullptr); }
    bool has(const std::string& prefix) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

class AudioServiceTest : public ::testing::Test {
protected:
    // Declared first, so the lock is taken before the service exists and released after it is
    // gone.
    audiofixtures::SoundServerLock soundServer;
    LogCapture log;
    AudioService service;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    void SetUp() override { service.setDelegate(delegate); }
};

}  // namespace

TEST_F(AudioServiceTest, EveryVoiceAndModelVersionHasABundledSample) {
    for (const char* name : {"alloy", "echo", "nova", "onyx", "oxu-swift", "oxu-deep"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/Audio/%1.mp3").arg(QLatin1String(name))));
    }
}

TEST_F(AudioServiceTest, ASampleAndThenReplyBytesPlayWithTheNewClipStoppingTheOld) {
    if (!audiofixtures::haveTools()) GTEST_SKIP() << "espeak-ng, sox or lame missing";
    if (QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "no audio output: every clip ends in an error at once";
    auto reply = audiofixtures::speechMp3(QStringLiteral("here is your answer"));
    ASSERT_TRUE(reply);

    service.playSound("onyx", "mp3");
    AudioPlayer* sample = service.audioPlayer();
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->isPlaying());
    EXPECT_EQ(AudioSession::shared().category(), AudioSession::Category::playback);

    // No data: the running sample plays on.
    service.playAudioData(std::nullopt);
    EXPECT_EQ(service.audioPlayer(), sample);

    // A 200 ms pause lets the sample run before the reply replaces it.
    waitUntil([] { return false; }, 200);
    service.playAudioData(*reply);
    ASSERT_NE(service.audioPlayer(), nullptr);
    EXPECT_TRUE(service.audioPlayer()->isPlaying());

    // Only the reply reports its end; the stopped sample (4 s) says nothing.
    ASSERT_TRUE(waitUntil([&] { return !delegate->calls.empty(); }, 15000));
    // Waits past the sample's four seconds, so a late end report from it would show up as a second
    // call.
    waitUntil([] { return false; }, 4500);
    ASSERT_EQ(delegate->calls.size(), 1u);
    // The streamed message is only printed when the call holds an error.
    EXPECT_FALSE(delegate->calls[0]) << delegate->calls[0]->message;
}

TEST_F(AudioServiceTest, UndecodableReplyBytesReachTheDelegateAsAnError) {
    // Text bytes that the decoder cannot play.
    service.playAudioData(QByteArray("<html>502 Bad Gateway</html>"));
    ASSERT_TRUE(waitUntil([&] { return !delegate->calls.empty(); }, 10000));
    ASSERT_TRUE(delegate->calls[0]);
    EXPECT_TRUE(log.has("Error playing audio: "));
}

TEST_F(AudioServiceTest, OnlyPlainBundledNamesAreLookedUp) {
    for (const char* name : {"missing-voice", "../Audio/alloy", "Audio/alloy", "/etc/passwd", "", "al loy", ".."}) {
        SCOPED_TRACE(name);
        log.lines.clear();
        service.playSound(name, "mp3");
        // Each rejected name logs exactly this one line and leaves no player.
        EXPECT_EQ(log.lines, std::vector<std::string>{"Audio file not found."});
        EXPECT_EQ(service.audioPlayer(), nullptr);
    }
    // The extension is checked as well as the name.
    service.playSound("alloy", "../mp3");
    EXPECT_EQ(service.audioPlayer(), nullptr);
    // A name with a dot, underscore, hyphen and mixed case still counts as plain.
    for (const char* name : {"alloy", "oxu-swift", "v1.2_x-Y"}) EXPECT_TRUE(AudioService::isBundledName(name)) << name;
}

TEST(HapticsManager, ALightImpactHappensOnTheMainQueueOnlyWhileHapticsAreOn) {
    VirtualTime time;
    struct Case { bool on; int impacts; };
    for (auto c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.on);
        UserDefaultService::shared().setIsOnHaptic(c.on);
        const int before = HapticsManager::impactCount();
        HapticsManager::playLightImpact();
        // The impact is queued for the main queue, so nothing is counted until virtual time runs
        // it.
        EXPECT_EQ(HapticsManager::impactCount(), before);
        time.runUntilIdle();
        EXPECT_EQ(HapticsManager::impactCount() - before, c.impacts);
    }
}
