/*
 * These tests drive the shared ConsentInformation object through simulated app launches. Each
 * launch clears what is in memory and installs a TestMode that scripts whether consent is
 * required, how the form answers and which step fails. gather then runs the launch sequence and
 * advances virtual time by one unit so the queued callbacks complete. The stored answer lives in
 * the file at storagePath and survives relaunch. Tests that need a true first launch delete that
 * file before they start.
 */
#include "Consent/ConsentForm.h"
#include "Consent/ConsentFormDialog.h"
#include "Consent/ConsentInformation.h"
#include "EventLoop.h"
#include "VirtualTime.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class ConsentTest : public ::testing::Test {
protected:
    // The singleton outlives each test, so its in-memory state is cleared on both sides of every
    // test; the stored answer file is not touched here.
    void SetUp() override { info.reset(); }
    void TearDown() override { info.reset(); }

    // What the app does at each launch: update, then the form if required.
    std::vector<std::optional<Error>> gather(QWidget* from = nullptr) {
        std::vector<std::optional<Error>> results;
        // A failed update returns early and the form is never loaded, so either path adds exactly
        // one entry to results. results is captured by reference, so it must be filled during the
        // advance below.
        info.requestConsentInfoUpdate(ConsentRequestParameters{}, [&, from](std::optional<Error> error) {
            if (error) {
                results.push_back(error);
                return;
            }
            ConsentForm::loadAndPresentIfRequired(from, [&](std::optional<Error> formError) { results.push_back(formError); });
        });
        // Callbacks queued on virtual time run here, before results is returned. A chain that is
        // still waiting, as with the real dialog, leaves results empty.
        time.advance(1);
        return results;
    }

    // A new process: nothing in memory, the same config folder.
    void relaunch(ConsentInformation::TestMode mode) {
        info.reset();
        info.setTestMode(mode);
    }

    VirtualTime time;
    ConsentInformation& info = ConsentInformation::shared();
};

// required decides whether the form must be shown. autoAnswer decides whether the scripted form
// accepts or declines.
ConsentInformation::TestMode answering(bool accept, bool required = true) {
    ConsentInformation::TestMode mode;
    mode.required = required;
    mode.autoAnswer = accept;
    return mode;
}

}  // namespace

TEST_F(ConsentTest, FormIsShownOnceAndTheAnswerIsRememberedAcrossLaunches) {
    struct Case {
        bool accept;
        bool canRequestAds;
    };
    // Accepting allows ads and declining forbids them. Either way the status becomes obtained,
    // because an answer was given.
    for (auto c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.accept);
        // Deleting the stored answer makes this the first launch for both cases, whatever the
        // previous case stored.
        QFile::remove(ConsentInformation::storagePath());
        relaunch(answering(c.accept));
        EXPECT_FALSE(info.canRequestAds());
        EXPECT_EQ(info.consentStatus(), ConsentInformation::Status::unknown);
        auto results = gather();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0]);
        EXPECT_EQ(info.formPresentationCount(), 1);
        EXPECT_EQ(info.canRequestAds(), c.canRequestAds);
        EXPECT_EQ(info.consentStatus(), ConsentInformation::Status::obtained);

        // This launch scripts the opposite answer. The form is not shown (count 0), so the answer
        // stored at the first launch stays in force.
        relaunch(answering(!c.accept));
        // Read from the stored file during relaunch, before any update has run.
        EXPECT_EQ(info.canRequestAds(), c.canRequestAds);  // known before any update
        results = gather();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(info.formPresentationCount(), 0);
        EXPECT_EQ(info.canRequestAds(), c.canRequestAds);
    }
}

TEST_F(ConsentTest, WhenConsentIsNotRequiredAdsMayBeRequestedWithoutAForm) {
    // No form is needed, so the status is notRequired and ads are allowed even though the scripted
    // answer is a refusal.
    relaunch(answering(false, /*required=*/false));
    auto results = gather();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(info.formPresentationCount(), 0);
    EXPECT_TRUE(info.canRequestAds());
    EXPECT_EQ(info.consentStatus(), ConsentInformation::Status::notRequired);

    // Required again at a later launch: the form is asked, and a refusal stops ad requests.
    relaunch(answering(false, /*required=*/true));
    gather();
    EXPECT_EQ(info.formPresentationCount(), 1);
    EXPECT_FALSE(info.canRequestAds());
}

TEST_F(ConsentTest, FailuresReachTheCompletionOnceAndLeaveNoConsent) {
    ConsentInformation::TestMode updateFails = answering(true);
    updateFails.updateError = Error{"Consent", 1, "offline"};
    ConsentInformation::TestMode formFails = answering(true);
    formFails.formError = Error{"Consent", 2, "no form"};
    // In the first pair the update fails, so the form is never reached. In the second the update
    // succeeds and the form load fails. Both must give one error entry, no presentation and no ad
    // permission.
    for (const auto& [mode, message] : {std::pair{updateFails, "offline"}, std::pair{formFails, "no form"}}) {
        SCOPED_TRACE(message);
        relaunch(mode);
        auto results = gather();
        ASSERT_EQ(results.size(), 1u);
        ASSERT_TRUE(results[0]);
        EXPECT_EQ(results[0]->message, message);
        EXPECT_FALSE(info.canRequestAds());
        EXPECT_EQ(info.formPresentationCount(), 0);
    }
}

TEST_F(ConsentTest, UnreadableStoredAnswerCountsAsNoAnswer) {
    // An unparseable stored answer must read as no answer: ads stay off until the form is shown
    // again and accepted.
    QFile file(ConsentInformation::storagePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();
    relaunch(answering(true));
    EXPECT_FALSE(info.canRequestAds());
    gather();
    EXPECT_EQ(info.formPresentationCount(), 1);
    EXPECT_TRUE(info.canRequestAds());
}

TEST_F(ConsentTest, RealFormInTheWindowStoresTheButtonTheUserPressed) {
    QWidget window;
    window.resize(400, 600);
    window.show();
    struct Case {
        const char* button;
        ConsentInformation::Answer stored;
    };
    for (auto c : {Case{"consentAcceptButton", ConsentInformation::Answer::granted},
                   Case{"consentDeclineButton", ConsentInformation::Answer::declined}, Case{nullptr, ConsentInformation::Answer::none}}) {
        SCOPED_TRACE(c.button ? c.button : "closed");
        QFile::remove(ConsentInformation::storagePath());
        // A default-constructed TestMode is used here. The chain then waits for a real click on
        // the dialog, which is why results stays empty until a button is pressed.
        relaunch(ConsentInformation::TestMode{});
        auto results = gather(&window);
        EXPECT_TRUE(results.empty());  // waiting for the user
        auto* dialog = window.findChild<ConsentFormDialog*>();
        ASSERT_TRUE(dialog);
        // waitUntil pumps the event loop until the dialog is visible or it gives up.
        ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
        // Buttons are found by objectName. The nullptr case closes the dialog instead, which still
        // completes without an error but stores Answer::none.
        if (c.button) QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
        else dialog->close();
        // Runs pending deferred deletions so the finished dialog is gone from the window before
        // findChild is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0]);
        EXPECT_EQ(info.storedAnswer(), c.stored);
        EXPECT_EQ(window.findChild<ConsentFormDialog*>(), nullptr);
    }
}
