#include "SpeechToTextService.h"

#include "Audio/AudioSession.h"
#include "Audio/MicrophoneCapture.h"
#include "Speech/PocketsphinxRecognizer.h"

#include "AudioFixtures.h"
#include "EventLoop.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {
int sourceOutputs() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    pactl.waitForFinished(5000);
    return int(pactl.readAllStandardOutput().count('\n'));
}
}  // namespace

// Speech played into the null sink is dictated through the virtual microphone.
TEST(Dictation, SpeechPlayedIntoTheVirtualMicrophoneBecomesTextWithOneCapture) {
    audiofixtures::SoundServerLock soundServer;
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is not set: run through scripts/test for the virtual microphone";
    if (!audiofixtures::haveTools()) GTEST_SKIP() << "espeak-ng, sox or lame missing";
    if (!PocketsphinxRecognizer().availability()) GTEST_SKIP() << "no speech model installed";
    auto wav = audiofixtures::speechWav(QStringLiteral("please open the door and turn on the light"), 1.5);
    ASSERT_TRUE(wav);

    SpeechToTextService service;
    ASSERT_TRUE(service.availability());
    std::vector<std::string> first, texts;
    auto collect = [](std::vector<std::string>& into) {
        return [&into](const std::string& text, const std::optional<Error>&) { into.push_back(text); };
    };
    const int before = sourceOutputs();
    ASSERT_TRUE(service.startRecording(collect(first)));
    ASSERT_TRUE(service.startRecording(collect(texts)));
    EXPECT_EQ(sourceOutputs() - before, 1) << "a second tap on the microphone";

    QProcess paplay;
    paplay.start(QStringLiteral("paplay"), {*wav});
    ASSERT_TRUE(waitUntil([&] { return paplay.state() == QProcess::NotRunning; }, 20000));
    // The trailing silence closes the segment with the pause marker.
    ASSERT_TRUE(waitUntil([&] { return std::find(texts.begin(), texts.end(), "") != texts.end(); }, 10000));
    service.stopRecording();
    EXPECT_EQ(AudioSession::shared().category(), AudioSession::Category::ambient);
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(sourceOutputs(), before);

    EXPECT_TRUE(first.empty());
    const auto pause = std::find(texts.begin(), texts.end(), "");
    ASSERT_NE(pause, texts.begin()) << "partial results come before the pause";
    const QString heard = QString::fromStdString(*(pause - 1));
    int keys = 0;
    for (const char* word : {"open", "door", "turn", "light"}) keys += heard.contains(QLatin1String(word));
    EXPECT_GE(keys, 2) << heard.toStdString();
}
