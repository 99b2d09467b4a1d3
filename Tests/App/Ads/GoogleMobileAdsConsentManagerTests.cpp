/*
 * Tests GoogleMobileAdsConsentManager::gatherConsent against scripted consent behaviour. launch
 * models one app start: in-memory consent state is reset while the stored answer survives, a test
 * mode is applied, and gatherConsent runs with the fixture's window. canRequestAds is read right
 * after the call, and 2 s are then advanced so the update and any form can finish. The returned
 * Gathered records how many times the completion ran and with what error.
 */
#include "AdsTestFixture.h"
#include "Consent/ConsentFormDialog.h"
#include "EventLoop.h"
#include "Services/GoogleMobileAdsConsentManager.h"

#include <QPushButton>
#include <QTest>

namespace {

class GoogleMobileAdsConsentManagerTest : public AdsTestFixture {
protected:
    struct Gathered {
        int completions = 0;
        std::optional<Error> error;
        bool canRequestAdsRightAfterTheCall = false;
    };

    // One launch: nothing in memory but what is stored, the given consent behaviour.
    Gathered launch(ConsentInformation::TestMode mode) {
        ConsentInformation::shared().reset();
        ConsentInformation::shared().setTestMode(mode);
        // The state is shared with the completion, which runs during the later advance rather than
        // inside gatherConsent; it is copied out at the end.
        auto gathered = std::make_shared<Gathered>();
        GoogleMobileAdsConsentManager::shared().gatherConsent(&window, [gathered](std::optional<Error> error) {
            ++gathered->completions;
            gathered->error = std::move(error);
        });
        // Read before time advances, so it reflects only the answer stored by an earlier launch.
        gathered->canRequestAdsRightAfterTheCall = GoogleMobileAdsConsentManager::shared().canRequestAds();
        time.advance(2);
        return *gathered;
    }
};

ConsentInformation::TestMode mode(bool required, std::optional<bool> answer, std::optional<Error> updateError = {},
                                  std::optional<Error> formError = {}) {
    // Builds a TestMode from four settings; both errors stay unset unless they are passed.
    ConsentInformation::TestMode m;
    m.required = required;
    m.autoAnswer = answer;
    m.updateError = std::move(updateError);
    m.formError = std::move(formError);
    return m;
}

}  // namespace

// Each case is a series of launches that share the stored answer, which is cleared only at the
// start of the case. In "accepted once", the first launch shows one form and its answer allows
// ads. The second launch's mode would decline, but no form appears and ads stay allowed, because
// the stored answer is used. An update error still completes once and carries its message, and any
// earlier answer stays in force.
TEST_F(GoogleMobileAdsConsentManagerTest, GatheringCompletesOnceOnEveryRoadAndTheAnswerIsRemembered) {
    struct Launch {
        ConsentInformation::TestMode mode;
        bool allowedBefore;  // what the stored answer says before the update completes
        int forms;
        std::optional<std::string> error;
        bool allowedAfter;
    };
    struct Case {
        const char* name;
        std::vector<Launch> launches;
    };
    const Error offline{"Consent", 1, "offline"};
    const Error noForm{"Consent", 2, "no form"};
    const std::vector<Case> cases = {
        {"accepted once, not asked again",
         {{mode(true, true), false, 1, {}, true}, {mode(true, false), true, 0, {}, true}}},
        {"declined once, not asked again",
         {{mode(true, false), false, 1, {}, false}, {mode(true, true), false, 0, {}, false}}},
        {"update fails with no earlier consent", {{mode(true, true, offline), false, 0, "offline", false}}},
        {"update fails after an earlier consent",
         {{mode(true, true), false, 1, {}, true}, {mode(true, true, offline), true, 0, "offline", true}}},
        {"form fails", {{mode(true, true, {}, noForm), false, 0, "no form", false}}},
        {"not required", {{mode(false, {}), false, 0, {}, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::none);
        for (std::size_t i = 0; i < c.launches.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "launch " << i + 1);
            const Launch& l = c.launches[i];
            Gathered g = launch(l.mode);
            EXPECT_EQ(g.completions, 1);
            EXPECT_EQ(g.canRequestAdsRightAfterTheCall, l.allowedBefore);
            EXPECT_EQ(ConsentInformation::shared().formPresentationCount(), l.forms);
            // Compares only the error messages, so a launch without an error must complete with
            // none.
            EXPECT_EQ(g.error ? std::optional<std::string>(g.error->message) : std::nullopt, l.error);
            EXPECT_EQ(GoogleMobileAdsConsentManager::shared().canRequestAds(), l.allowedAfter);
        }
    }
}

// Without an automatic answer, the form stays open as a dialog inside the window. The completion
// must not run, and ads must stay blocked, until the user clicks accept; after that the completion
// runs exactly once.
TEST_F(GoogleMobileAdsConsentManagerTest, TheFormIsADialogInTheWindowAndTheCompletionWaitsForTheUser) {
    // Clears the stored answer and then the in-memory state, so a form is required.
    ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::none);
    ConsentInformation::shared().reset();
    int completions = 0;
    GoogleMobileAdsConsentManager::shared().gatherConsent(&window, [&](std::optional<Error> error) {
        ++completions;
        EXPECT_FALSE(error);
    });
    time.advance(2);
    auto* dialog = window.findChild<ConsentFormDialog*>();
    ASSERT_TRUE(dialog);
    // The dialog may become visible only after further events, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(GoogleMobileAdsConsentManager::shared().canRequestAds());
    QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(GoogleMobileAdsConsentManager::shared().canRequestAds());
}
