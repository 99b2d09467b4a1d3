#pragma once

#include "ConsentRequestParameters.h"
#include "Foundation/Error.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The user's ad consent, remembered across launches in a small JSON file in the config folder.
// An information update learns whether consent is required here; the consent form (ConsentForm)
// asks once when it is and no answer is stored. Main thread only.
class ConsentInformation {
public:
    enum class Status { unknown, required, notRequired, obtained };
    // The stored answer. notRequired is stored too, so that ads may be requested straight away
    // at the next launch.
    enum class Answer { none, granted, declined, notRequired };

    // How the stand-in behaves; tests and local runs script it.
    struct TestMode {
        bool required = true;                // consent must be asked for here
        std::optional<bool> autoAnswer;      // answer the form at once instead of showing it
        std::optional<Error> updateError;    // the information update fails with this
        std::optional<Error> formError;      // the form fails to load with this
        double updateDelay = 0.3;            // seconds before the update completes
    };

    using Completion = std::function<void(std::optional<Error>)>;

    static ConsentInformation& shared();

    // Learns whether consent is required; the completion runs once, on the main scheduler.
    void requestConsentInfoUpdate(const ConsentRequestParameters& parameters, Completion completion);

    Status consentStatus() const;
    // True once the stored answer allows ad requests (given now or at an earlier launch).
    bool canRequestAds() const;
    // Whether the form has to be shown: consent is required and no answer is stored.
    bool isFormRequired() const;
    Answer storedAnswer() const;

    // Used by the form: stores the user's answer (written through at once).
    void storeAnswer(Answer answer);

    void setTestMode(TestMode mode);
    const TestMode& testMode() const { return mode; }
    int formPresentationCount() const { return formPresentations; }
    void countFormPresentation() { ++formPresentations; }

    // Forgets what is in memory: the next use reads the stored answer again (tests use it with
    // a fresh config folder), and the test mode goes back to its defaults.
    void reset();

    static QString storagePath();

private:
    ConsentInformation() = default;
    void ensureLoaded() const;

    TestMode mode;
    mutable bool loaded = false;
    mutable QString loadedPath;
    mutable Answer answer = Answer::none;
    bool updated = false;
    int formPresentations = 0;
};
