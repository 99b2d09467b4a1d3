/*
 * These tests check MicrophoneCapture in two settings. With no input device, both availability and
 * start return noMicrophoneError and the tap is never called. With the virtual microphone, speech
 * played through paplay must reach the tap as int16 samples, and the samples must stop arriving
 * once capture is stopped.
 */
#include "Audio/MicrophoneCapture.h"

#include "AudioFixtures.h"
#include "EventLoop.h"

#include <QMediaDevices>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

TEST(MicrophoneCapture, NoInputDeviceIsAnErrorValue) {
    if (!QMediaDevices::audioInputs().isEmpty()) GTEST_SKIP() << "this machine has a microphone";
    MicrophoneCapture capture;
    EXPECT_EQ(capture.availability().error(), MicrophoneCapture::noMicrophoneError());
    bool tapped = false;
    // start returns an error value instead of running, and the callback is never invoked.
    const auto started = capture.start([&](std::vector<std::int16_t>) { tapped = true; });
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), MicrophoneCapture::noMicrophoneError());
    EXPECT_FALSE(capture.isRunning());
    // Calling stop on a capture that never started must leave it stopped and call nothing.
    capture.stop();
    EXPECT_FALSE(tapped);
}

// What is played into the null sink reaches the virtual microphone that scripts/test sets up.
TEST(MicrophoneCapture, HearsWhatIsPlayedIntoTheVirtualMicrophone) {
    audiofixtures::SoundServerLock soundServer;
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is not set: run through scripts/test for the virtual microphone";
    if (!audiofixtures::haveTools()) GTEST_SKIP() << "espeak-ng, sox or lame missing";
    auto wav = audiofixtures::speechWav(QStringLiteral("testing the microphone"));
    ASSERT_TRUE(wav);

    MicrophoneCapture capture;
    ASSERT_TRUE(capture.availability()) << capture.availability().error().message;
    std::vector<std::int16_t> heard;
    ASSERT_TRUE(capture.start([&](std::vector<std::int16_t> s) { heard.insert(heard.end(), s.begin(), s.end()); }));
    EXPECT_TRUE(capture.isRunning());

    QProcess paplay;
    paplay.start(QStringLiteral("paplay"), {*wav});
    ASSERT_TRUE(waitUntil([&] { return paplay.state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(paplay.exitCode(), 0) << paplay.readAllStandardError().toStdString();
    // Leaves 300 ms for buffered audio to reach the tap before stopping.
    waitUntil([] { return false; }, 300);
    capture.stop();
    const std::size_t afterStop = heard.size();
    waitUntil([] { return false; }, 200);

    // The count taken at stop is compared after another 200 ms, so any sample delivered after stop
    // fails the test.
    EXPECT_EQ(heard.size(), afterStop);
    // Finds the sample with the largest magnitude. The values are widened to int before abs, so
    // -32768 does not overflow int16.
    const int peak = heard.empty() ? 0 : std::abs(int(*std::max_element(heard.begin(), heard.end(), [](auto a, auto b) {
        return std::abs(int(a)) < std::abs(int(b));
    })));
    // Requiring more than 16000 samples and a peak above 3000 (out of 32767) tells real speech
    // apart from silence or a short burst.
    EXPECT_GT(heard.size(), std::size_t(16000));
    EXPECT_GT(peak, 3000) << "only silence was heard";
}
