/*
 * Drives SpeechToTextService with a ScriptedSpeechRecognizer and a FakeAudioCapture, so each test
 * emits recognition events and microphone samples by hand. Results reach the callback only when
 * virtual time runs the main queue. A run ends on a final result, on an error, or when the owner
 * stops it. The fixture records every recordingEndedPublisher event in ends and keeps log lines
 * for counting. Tests cover the audio session category the service sets, starting over a running
 * recording, unavailable parts, and results that must be dropped once the service goes.
 */
#include "SpeechToTextService.h"

#include "Audio/AudioSession.h"
#include "Foundation/Log.h"
#include "Speech/ScriptedSpeechRecognizer.h"

#include "FakeAudioCapture.h"
#include "VirtualTime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using Kind = SpeechRecognitionEvent::Kind;

namespace {

struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        oxulog::setSink([this](std::string_view text) { lines.emplace_back(text); });
    }
    ~LogCapture() { oxulog::setSink(nullptr); }
    // Counts lines that equal text exactly, not lines that start with it.
    long count(const std::string& text) const { return std::count(lines.begin(), lines.end(), text); }
};

class SpeechToTextServiceTest : public ::testing::Test {
protected:
    VirtualTime time;
    LogCapture log;
    std::shared_ptr<ScriptedSpeechRecognizer> recognizer = std::make_shared<ScriptedSpeechRecognizer>();
    std::shared_ptr<FakeAudioCapture> microphone = std::make_shared<FakeAudioCapture>();
    // Declared after the recognizer and microphone, so it is destroyed before them; tests may also
    // reset it earlier.
    std::unique_ptr<SpeechToTextService> service = std::make_unique<SpeechToTextService>(recognizer, microphone);
    std::vector<std::string> texts;
    std::vector<SpeechRecordingEnd> ends;
    // Declared last, so the subscription is released before the service it listens to.
    rx::DisposeBag bag;

    void SetUp() override {
        service->recordingEndedPublisher.asObservable()
            .subscribe([this](const SpeechRecordingEnd& end) { ends.push_back(end); })
            .disposedBy(bag);
    }
    SpeechToTextService::Callback collect(std::vector<std::string>& into) {
        // Any error reaching the callback fails the test, because errors are meant to arrive
        // through recordingEndedPublisher instead.
        return [&into](const std::string& text, const std::optional<Error>& error) {
            EXPECT_FALSE(error);
            into.push_back(text);
        };
    }
};

}  // namespace

TEST_F(SpeechToTextServiceTest, DictatesOnTheMainQueueAndEndsItselfOnTheFinalResult) {
    // The session history is shared between tests, so it is cleared before this test's category
    // changes are checked.
    AudioSession::shared().clearHistory();
    ASSERT_TRUE(service->startRecording(collect(texts)));
    EXPECT_TRUE(service->isRunning());
    EXPECT_EQ(AudioSession::shared().category(), AudioSession::Category::record);
    EXPECT_EQ(AudioSession::shared().mode(), AudioSession::Mode::measurement);
    EXPECT_EQ(log.count("Recording started"), 1);

    microphone->hear(1024);
    EXPECT_EQ(recognizer->samplesFed(), 1024u);

    recognizer->emit(SpeechRecognitionEvent::partial("hello"));
    EXPECT_TRUE(texts.empty()) << "results wait for the main queue";
    time.runUntilIdle();
    // The end of utterance reaches the callback as an empty string between the two phrases, as the
    // expected list shows.
    recognizer->emit(SpeechRecognitionEvent::endOfUtterance());
    recognizer->emit(SpeechRecognitionEvent::partial("how are"));
    recognizer->emit(SpeechRecognitionEvent::final("how are you"));
    time.runUntilIdle();

    EXPECT_THAT(texts, ElementsAre("hello", "", "how are", "how are you"));
    // The final result ends the run by itself, with no stopRecording call.
    EXPECT_FALSE(service->isRunning());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].error);
    EXPECT_EQ(log.count("Recording stopped"), 1);
    EXPECT_THAT(AudioSession::shared().categoryHistory(),
                ElementsAre(AudioSession::Category::record, AudioSession::Category::ambient));
}

TEST_F(SpeechToTextServiceTest, ARecognitionErrorEndsTheRecordingAndIsReportedToTheOwnerNotTheCallback) {
    ASSERT_TRUE(service->startRecording(collect(texts)));
    recognizer->emit(SpeechRecognitionEvent::failure(Error{"SpeechRecognizer", 4, "decode failed"}));
    time.runUntilIdle();
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(service->isRunning());
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_TRUE(ends[0].error);
    EXPECT_EQ(ends[0].error->message, "decode failed");
    EXPECT_EQ(AudioSession::shared().category(), AudioSession::Category::ambient);
}

TEST_F(SpeechToTextServiceTest, StartingWhileRecordingEndsTheFirstRecordingBeforeTheSecondTap) {
    std::vector<std::string> first;
    ASSERT_TRUE(service->startRecording(collect(first)));
    recognizer->emit(SpeechRecognitionEvent::partial("old"));
    ASSERT_TRUE(service->startRecording(collect(texts)));

    // The second start stops the first tap before opening a new one, so starts is 2 with no
    // overlap, and the first recognition task is cancelled.
    EXPECT_EQ(microphone->starts, 2);
    EXPECT_EQ(microphone->overlappingStarts, 0);
    EXPECT_EQ(recognizer->startCount(), 2);
    EXPECT_GE(recognizer->cancelCount(), 1);
    recognizer->emit(SpeechRecognitionEvent::partial("new"));
    time.runUntilIdle();
    // The first task was cancelled: its queued partial never reaches either callback.
    EXPECT_TRUE(first.empty());
    EXPECT_THAT(texts, ElementsAre("new"));
    EXPECT_TRUE(service->isRunning());
    EXPECT_TRUE(ends.empty());
}

TEST_F(SpeechToTextServiceTest, TheOwnersStopLetsTheFinalTextArriveAndStoppingTwiceIsHarmless) {
    ASSERT_TRUE(service->startRecording(collect(texts)));
    service->stopRecording();
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(recognizer->stopCount(), 1);
    EXPECT_EQ(AudioSession::shared().category(), AudioSession::Category::ambient);
    service->stopRecording();
    EXPECT_EQ(recognizer->stopCount(), 1) << "the audio ends once";
    // Each stopRecording call logs, even the repeated one; the later final result logs a third
    // time.
    EXPECT_EQ(log.count("Recording stopped"), 2);

    recognizer->emit(SpeechRecognitionEvent::final("open the door"));
    time.runUntilIdle();
    EXPECT_THAT(texts, ElementsAre("open the door"));
    EXPECT_EQ(log.count("Recording stopped"), 3);
    EXPECT_TRUE(ends.empty()) << "the owner ended this one itself";
    EXPECT_EQ(AudioSession::shared().category(), AudioSession::Category::ambient);
}

TEST_F(SpeechToTextServiceTest, UnavailableDictationIsAnErrorValueWithNothingLeftRecording) {
    // recognizer, microphone and microphoneStart set what each part reports; line is the log text
    // expected once.
    struct Case {
        const char* name;
        VoidResult recognizer;
        VoidResult microphone;
        VoidResult microphoneStart;
        const char* line;
    };
    const Error noModel{"SpeechRecognizer", 2, "Speech recognition is not available: no model."};
    const Error noMicrophone{"Audio", 1, "No microphone was found."};
    const Error openFailed{"Audio", 3, "The microphone could not be opened."};
    for (const auto& c : {Case{"no model", noModel, Unit{}, Unit{}, "Speech recognition not available"},
                          Case{"no microphone", Unit{}, noMicrophone, Unit{}, "Audio engine start error: No microphone was found."},
                          Case{"open fails", Unit{}, Unit{}, openFailed,
                               "Audio engine start error: The microphone could not be opened."}}) {
        SCOPED_TRACE(c.name);
        recognizer->setAvailability(c.recognizer);
        microphone->available = c.microphone;
        microphone->startResult = c.microphoneStart;
        log.lines.clear();
        // The expected error is the first failing part in the order recognizer, microphone,
        // microphone start.
        const Error expected = !c.recognizer ? c.recognizer.error()
                               : !c.microphone ? c.microphone.error() : c.microphoneStart.error();

        // availability looks only at the recognizer and the microphone, so the open-fails row
        // still reports available.
        EXPECT_EQ(service->availability().ok(), c.recognizer.ok() && c.microphone.ok());
        const auto started = service->startRecording(collect(texts));
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error(), expected);
        EXPECT_EQ(log.count(c.line), 1);
        EXPECT_EQ(log.count("Recording started"), 0);
        EXPECT_FALSE(service->isRunning());
        EXPECT_FALSE(recognizer->hasTask());
        EXPECT_EQ(AudioSession::shared().category(), AudioSession::Category::ambient);
        // The button keeps working: the next tap asks again and gets the same answer.
        EXPECT_EQ(service->startRecording(collect(texts)).error(), expected);
        // Stopping after a failed start must publish no end event; ends is checked empty after the
        // loop.
        service->stopRecording();
    }
    time.runUntilIdle();
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(ends.empty());
}

TEST_F(SpeechToTextServiceTest, ResultsForADestroyedServiceAreDropped) {
    ASSERT_TRUE(service->startRecording(collect(texts)));
    // The partial is queued before the reset, and running the queue afterwards must not call the
    // callback.
    recognizer->emit(SpeechRecognitionEvent::partial("late"));
    service.reset();
    time.runUntilIdle();
    EXPECT_TRUE(texts.empty());
}

TEST_F(SpeechToTextServiceTest, ResultsDeliveredWhileTheMicrophoneStopsInTeardownNeverReachTheOwner) {
    // A real microphone's stop spins the event loop, which hands out the results queued by then.
    microphone->whileStopping = [this] { time.runUntilIdle(); };
    bool ownerGoing = false;
    ASSERT_TRUE(service->startRecording([&](const std::string& text, const std::optional<Error>&) {
        EXPECT_FALSE(ownerGoing) << "a result reached an owner that is going: " << text;
        texts.push_back(text);
    }));
    recognizer->emit(SpeechRecognitionEvent::partial("half a"));
    recognizer->emit(SpeechRecognitionEvent::final("half a sentence"));
    ownerGoing = true;
    service.reset();
    // Both results were queued before teardown and the runUntilIdle inside stop hands them out,
    // yet the owner hears nothing and no end is published.
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(ends.empty());
}
