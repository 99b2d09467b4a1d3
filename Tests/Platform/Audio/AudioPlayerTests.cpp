/*
 * These tests check AudioPlayer against the real Qt multimedia output. A player ends by calling
 * either its finished handler or its error handler, and Outcome records which one fired. waitUntil
 * pumps the event loop up to a timeout while playback runs. Tests that use the sound server hold
 * audiofixtures::SoundServerLock while they run. Expectations change when the machine has no audio
 * output device.
 */
#include "Audio/AudioPlayer.h"

#include "AudioFixtures.h"
#include "EventLoop.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QEvent>
#include <QMediaDevices>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Outcome {
    bool finished = false;
    std::optional<Error> error;
    // Done as soon as either handler has fired, so a wait stops at the first ending of either
    // kind.
    bool done() const { return finished || error; }
};

void observe(AudioPlayer& player, Outcome& outcome) {
    // Both handlers write into outcome by reference, so outcome must still exist whenever the
    // player could call them.
    player.setFinishedHandler([&] { outcome.finished = true; });
    player.setErrorHandler([&](const Error& e) { outcome.error = e; });
}

}  // namespace

TEST(AudioPlayer, PlaysMp3BytesAndABundledSampleToTheEnd) {
    audiofixtures::SoundServerLock soundServer;
    auto fromResource = AudioPlayer::fromResource(QStringLiteral(":/Audio/oxu-swift.mp3"));
    ASSERT_TRUE(fromResource) << fromResource.error().message;
    Outcome resourceOutcome;
    observe(**fromResource, resourceOutcome);
    (*fromResource)->play();
    // With no output device, playing must end in this exact error and leave the player stopped.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        // Nothing to play on (no sound server): an error, never a pipeline that cannot connect.
        ASSERT_TRUE(waitUntil([&] { return resourceOutcome.done(); }, 10000));
        ASSERT_TRUE(resourceOutcome.error);
        EXPECT_EQ(resourceOutcome.error->message, "No audio output device was found.");
        EXPECT_FALSE((*fromResource)->isPlaying());
        return;
    }
    EXPECT_TRUE((*fromResource)->isPlaying());

    // The resource clip is already playing when this check runs. If the tools are missing, only
    // the bytes part is skipped.
    if (!audiofixtures::haveTools()) GTEST_SKIP() << "espeak-ng, sox or lame missing";
    auto mp3 = audiofixtures::speechMp3(QStringLiteral("hello"));
    ASSERT_TRUE(mp3);
    AudioPlayer fromBytes(*mp3);
    Outcome bytesOutcome;
    observe(fromBytes, bytesOutcome);
    fromBytes.play();

    ASSERT_TRUE(waitUntil([&] { return resourceOutcome.done() && bytesOutcome.done(); }, 20000));
    EXPECT_TRUE(resourceOutcome.finished) << (resourceOutcome.error ? resourceOutcome.error->message : "");
    EXPECT_TRUE(bytesOutcome.finished) << (bytesOutcome.error ? bytesOutcome.error->message : "");
    EXPECT_FALSE(fromBytes.isPlaying());
}

TEST(AudioPlayer, UndecodableBytesEndInAnErrorNotACrash) {
    audiofixtures::SoundServerLock soundServer;
    // Three inputs that are not audio: plain text, 4096 bytes of 0xff, and an empty array. Each
    // must end in a non-empty error, never in finished.
    for (const QByteArray& bytes : {QByteArray("this is not audio at all, just text"), QByteArray(4096, '\xff'),
                                    QByteArray()}) {
        SCOPED_TRACE(bytes.left(16).toStdString());
        AudioPlayer player(bytes);
        Outcome outcome;
        observe(player, outcome);
        player.play();
        ASSERT_TRUE(waitUntil([&] { return outcome.done(); }, 10000));
        EXPECT_FALSE(outcome.finished);
        ASSERT_TRUE(outcome.error);
        EXPECT_FALSE(outcome.error->message.empty());
        EXPECT_FALSE(player.isPlaying());
    }
}

TEST(AudioPlayer, AMissingResourceIsAnError) {
    // fromResource fails at once for a file that does not exist, with error domain "Audio", before
    // any playback is attempted.
    auto player = AudioPlayer::fromResource(QStringLiteral(":/Audio/no-such-voice.mp3"));
    ASSERT_FALSE(player);
    EXPECT_EQ(player.error().domain, "Audio");
}

TEST(AudioPlayer, AStoppedOrDestroyedClipReportsNothing) {
    if (QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "no audio output: a clip ends in an error at once";
    audiofixtures::SoundServerLock soundServer;
    auto stoppedResult = AudioPlayer::fromResource(QStringLiteral(":/Audio/alloy.mp3"));
    auto destroyedResult = AudioPlayer::fromResource(QStringLiteral(":/Audio/echo.mp3"));
    ASSERT_TRUE(stoppedResult && destroyedResult);
    auto stopped = std::move(stoppedResult).value();
    auto destroyed = std::move(destroyedResult).value();
    Outcome stoppedOutcome, destroyedOutcome;
    observe(*stopped, stoppedOutcome);
    observe(*destroyed, destroyedOutcome);
    stopped->play();
    destroyed->play();
    // A predicate that is always false makes waitUntil simply run the event loop for 300 ms, so
    // both clips are playing before one is stopped and the other destroyed.
    waitUntil([] { return false; }, 300);
    stopped->stop();
    destroyed.reset();
    EXPECT_FALSE(stopped->isPlaying());
    // Longer than both clips.
    waitUntil([] { return false; }, 4500);
    // Neither handler may fire after stop or destruction, even once the clips would have ended.
    EXPECT_FALSE(stoppedOutcome.done());
    EXPECT_FALSE(destroyedOutcome.done());
}

// A clip destroyed at any moment of its life, while its decoder is still setting up, playing or
// just done, goes without a crash: its decoder is torn down before the player itself.
TEST(AudioPlayer, ClipsDestroyedAtAnyMomentGoWithoutACrash) {
    if (QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "no audio output: a clip ends in an error at once";
    audiofixtures::SoundServerLock soundServer;
    for (int round = 0; round < 8; ++round) {
        // Eight rounds at five delays give 40 players, each destroyed at a different point in its
        // startup or playback.
        for (int afterMs : {0, 5, 20, 60, 150}) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", destroyed after " << afterMs << " ms");
            auto made = AudioPlayer::fromResource(QStringLiteral(":/Audio/nova.mp3"));
            ASSERT_TRUE(made);
            auto player = std::move(made).value();
            player->play();
            if (afterMs > 0) waitUntil([] { return false; }, afterMs);
            player.reset();
            // Runs any deferred deletions now, so each player is fully torn down before the next
            // one is created.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
