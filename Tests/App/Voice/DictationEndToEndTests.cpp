#include "SpeechToTextService.h"

#include "Audio/AudioSession.h"
#include "Audio/MicrophoneCapture.h"
#include "Speech/PocketsphinxRecognizer.h"

#include "AudioFixtures.h"
#include "EventLoop.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {
// Room for a busy machine: each wait below ends as soon as what it waits for has happened.
constexpr int patience = 120000;

int sourceOutputs() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    pactl.waitForFinished(patience);
    return int(pactl.readAllStandardOutput().count('\n'));
}

// What dictation has put together so far: the last text of each segment a pause closed.
QString closedSegments(const std::vector<std::string>& texts) {
    QStringList segments;
    for (std::size_t i = 1; i < texts.size(); ++i)
        if (texts[i].empty() && !texts[i - 1].empty()) segments << QString::fromStdString(texts[i - 1]);
    return segments.join(QLatin1Char(' '));
}

int keyWords(const QString& heard) {
    int keys = 0;
    for (const char* word : {"open", "door", "turn", "light"}) keys += heard.contains(QLatin1String(word));
    return keys;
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
    // These go before the service, whose last results may still be on their way then: none may
    // reach them once the service has begun to go.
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
    ASSERT_TRUE(waitUntil([&] { return paplay.state() == QProcess::NotRunning; }, patience));
    // The recogniser may still be working through what the microphone heard: wait for the
    // words, and for the trailing silence to close their segment with the pause marker.
    EXPECT_TRUE(waitUntil([&] { return !texts.empty() && texts.back().empty() && keyWords(closedSegments(texts)) >= 2; },
                          patience))
        << "heard: " << closedSegments(texts).toStdString();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.front(), "") << "partial results come before the pause";
    service.stopRecording();
    EXPECT_EQ(AudioSession::shared().category(), AudioSession::Category::ambient);
    EXPECT_TRUE(waitUntil([&] { return sourceOutputs() == before; }, patience)) << "the microphone stays open";
    EXPECT_TRUE(first.empty());
}
