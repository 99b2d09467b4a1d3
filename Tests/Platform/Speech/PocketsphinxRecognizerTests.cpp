#include "Speech/PocketsphinxRecognizer.h"

#include "AudioFixtures.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// Collects a task's events from the worker thread.
struct EventLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SpeechRecognitionEvent> events;

    SpeechRecognizer::Handler handler() {
        return [this](const SpeechRecognitionEvent& event) {
            std::lock_guard lock(mutex);
            events.push_back(event);
            changed.notify_all();
        };
    }
    // Decoding takes as long as the machine needs: the bound only stops a hang, it is no
    // measure of speed (a loaded machine took over 40 s for a sentence).
    bool waitForEnd(int seconds = 600) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(seconds), [this] {
            return !events.empty() && (events.back().kind == SpeechRecognitionEvent::Kind::final
                                       || events.back().kind == SpeechRecognitionEvent::Kind::error);
        });
    }
    std::vector<SpeechRecognitionEvent> snapshot() {
        std::lock_guard lock(mutex);
        return events;
    }
};

// The words of the transcript heard over the whole task: every closed segment plus the final one.
QString transcript(const std::vector<SpeechRecognitionEvent>& events) {
    QStringList segments;
    QString current;
    for (const auto& e : events) {
        if (e.kind == SpeechRecognitionEvent::Kind::partial) current = QString::fromStdString(e.text);
        if (e.kind == SpeechRecognitionEvent::Kind::endOfUtterance) {
            segments << current;
            current.clear();
        }
        if (e.kind == SpeechRecognitionEvent::Kind::final && !e.text.empty()) current = QString::fromStdString(e.text);
    }
    segments << current;
    return segments.join(QLatin1Char(' ')).simplified();
}

// How many of the key words were heard; "opened" and "lights" count for "open" and "light".
int heard(const QString& text, const QStringList& words) {
    const QStringList got = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int count = 0;
    for (const auto& w : words)
        count += std::any_of(got.begin(), got.end(), [&](const QString& g) { return g.startsWith(w); });
    return count;
}

class PocketsphinxRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!audiofixtures::haveTools()) GTEST_SKIP() << "espeak-ng, sox or lame missing: speech fixtures cannot be made";
        if (!recognizer.availability()) GTEST_SKIP() << recognizer.availability().error().message;
    }
    // A task's event log. The logs outlive the recogniser (declared before it), so a test that
    // stops early never leaves the worker calling into a log that is gone.
    EventLog& newLog() { return logs.emplace_back(); }

    std::deque<EventLog> logs;
    PocketsphinxRecognizer recognizer;
};

TEST_F(PocketsphinxRecognizerTest, HearsTheKeyWordsWithPartialsBeforeTheFinal) {
    auto samples = audiofixtures::speech(QStringLiteral("please open the door and turn on the light"));
    ASSERT_TRUE(samples);
    EventLog& log = newLog();
    recognizer.start(log.handler());
    // Fed in microphone-sized blocks.
    for (std::size_t at = 0; at < samples->size(); at += 1600)
        recognizer.feed({samples->begin() + at, samples->begin() + std::min(samples->size(), at + 1600)});
    recognizer.stop();
    ASSERT_TRUE(log.waitForEnd());

    const auto events = log.snapshot();
    ASSERT_EQ(events.back().kind, SpeechRecognitionEvent::Kind::final);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().kind, SpeechRecognitionEvent::Kind::partial);
    const QString text = transcript(events);
    EXPECT_GE(heard(text, {"open", "door", "turn", "light"}), 2) << text.toStdString();
}

TEST_F(PocketsphinxRecognizerTest, APauseClosesTheSegmentAndTheNextStartsAfresh) {
    auto first = audiofixtures::speech(QStringLiteral("call my mother on the phone"), 0.3, 1.5);
    auto second = audiofixtures::speech(QStringLiteral("please open the door and turn on the light"), 0.3, 0.0);
    ASSERT_TRUE(first && second);
    EventLog& log = newLog();
    recognizer.start(log.handler());
    recognizer.feed(*first);
    recognizer.feed(*second);
    recognizer.stop();
    ASSERT_TRUE(log.waitForEnd());

    const auto events = log.snapshot();
    std::size_t pause = 0;
    int pauses = 0;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].kind == SpeechRecognitionEvent::Kind::endOfUtterance) pause = i, ++pauses;
    ASSERT_EQ(pauses, 1) << transcript(events).toStdString();
    // Words before the pause, and the next segment's partials do not repeat them.
    ASSERT_GT(pause, 0u);
    EXPECT_EQ(events[pause - 1].kind, SpeechRecognitionEvent::Kind::partial);
    EXPECT_GE(heard(QString::fromStdString(events[pause - 1].text), {"call", "mother", "phone"}), 1)
        << events[pause - 1].text;
    for (std::size_t i = pause + 1; i < events.size(); ++i)
        EXPECT_EQ(heard(QString::fromStdString(events[i].text), {"mother", "phone"}), 0) << events[i].text;
}

TEST_F(PocketsphinxRecognizerTest, ACancelledTaskIsSilentAndTheNextOneWorks) {
    auto samples = audiofixtures::speech(QStringLiteral("good morning how are you"));
    ASSERT_TRUE(samples);
    EventLog& cancelled = newLog();
    recognizer.start(cancelled.handler());
    recognizer.feed(*samples);
    recognizer.cancel();
    recognizer.stop();

    // A new task replaces whatever the old one left in the queue.
    EventLog& next = newLog();
    recognizer.start(next.handler());
    recognizer.feed(*samples);
    recognizer.stop();
    ASSERT_TRUE(next.waitForEnd());
    EXPECT_TRUE(cancelled.snapshot().empty());
    EXPECT_EQ(next.snapshot().back().kind, SpeechRecognitionEvent::Kind::final);
}

}  // namespace

TEST(PocketsphinxRecognizerModel, AMissingModelIsAClearErrorOnStart) {
    EventLog log;
    PocketsphinxRecognizer recognizer("/nonexistent/model");
    const auto available = recognizer.availability();
    ASSERT_FALSE(available);
    EXPECT_NE(available.error().message.find("not"), std::string::npos);
    recognizer.start(log.handler());
    recognizer.feed(audiofixtures::silence(0.5));
    recognizer.stop();
    ASSERT_TRUE(log.waitForEnd(5));
    const auto events = log.snapshot();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SpeechRecognitionEvent::Kind::error);
    EXPECT_EQ(events[0].error, available.error());
}
