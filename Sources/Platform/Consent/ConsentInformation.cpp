/*
 * Keeps the ad consent answer in memory and in a JSON object holding one "answer" string at
 * storagePath(). ensureLoaded reads the file on first use and again whenever the config path
 * changes, and storeAnswer writes through with QSaveFile. requestConsentInfoUpdate completes after
 * the test mode's delay, marks the information updated and reconciles the stored answer with
 * whether consent is required. consentStatus, isFormRequired and canRequestAds each derive their
 * result from the answer, the updated flag and the mode. Readers are const but call ensureLoaded,
 * which is why loaded, loadedPath and answer are mutable.
 */
#include "ConsentInformation.h"

#include "Dispatch/MainThread.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace {
const char* answerName(ConsentInformation::Answer answer) {
    switch (answer) {
        case ConsentInformation::Answer::granted: return "granted";
        case ConsentInformation::Answer::declined: return "declined";
        case ConsentInformation::Answer::notRequired: return "notRequired";
        case ConsentInformation::Answer::none: break;
    }
    return "none";
}

// An unknown name reads as none, so the user is asked again.
ConsentInformation::Answer answerFromName(const std::string& name) {
    if (name == "granted") return ConsentInformation::Answer::granted;
    if (name == "declined") return ConsentInformation::Answer::declined;
    if (name == "notRequired") return ConsentInformation::Answer::notRequired;
    return ConsentInformation::Answer::none;
}
}  // namespace

ConsentInformation& ConsentInformation::shared() {
    assertMainThread();
    static ConsentInformation instance;
    return instance;
}

QString ConsentInformation::storagePath() { return QDir(apppaths::configDir()).filePath(QStringLiteral("ad-consent.json")); }

void ConsentInformation::ensureLoaded() const {
    // A different config folder (another OXU_HOME) holds a different answer.
    const QString path = storagePath();
    if (loaded && path == loadedPath) return;
    loaded = true;
    loadedPath = path;
    // The answer is cleared before reading, so a missing file means none rather than a value left
    // from an earlier path.
    answer = Answer::none;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    // An unreadable file counts as no answer: the user is asked again, nothing is assumed.
    const auto doc = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (doc.is_object()) {
        auto it = doc.find("answer");
        // A missing or non-string "answer" also leaves none.
        if (it != doc.end() && it->is_string()) answer = answerFromName(it->get<std::string>());
    }
}

void ConsentInformation::storeAnswer(Answer newAnswer) {
    assertMainThread();
    // Loading first marks the path as read. Otherwise a later ensureLoaded would replace the new
    // answer with the file's content, and it would also do so if the write below fails.
    ensureLoaded();
    answer = newAnswer;
    QSaveFile file(storagePath());
    // If the file cannot be opened, the answer is kept only in memory for this run.
    if (!file.open(QIODevice::WriteOnly)) return;
    const std::string text = nlohmann::json{{"answer", answerName(newAnswer)}}.dump();
    file.write(text.data(), qint64(text.size()));
    // Only the owner may read or write the file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous answer
    // on disk.
    file.commit();
}

void ConsentInformation::requestConsentInfoUpdate(const ConsentRequestParameters&, Completion completion) {
    assertMainThread();
    // this is the process-wide instance, so capturing it outlives the timer.
    Schedulers::main()->scheduleAfter(mode.updateDelay, [this, completion = std::move(completion)] {
        if (mode.updateError) {
            // A scripted error leaves updated false and the stored answer untouched.
            if (completion) completion(mode.updateError);
            return;
        }
        ensureLoaded();
        updated = true;
        // If consent is not required and no answer is stored, notRequired is stored. At the next
        // launch canRequestAds is then true before any update.
        if (!mode.required && answer == Answer::none) storeAnswer(Answer::notRequired);
        // Consent that was not needed before is needed now: ask for it.
        if (mode.required && answer == Answer::notRequired) storeAnswer(Answer::none);
        if (completion) completion(std::nullopt);
    });
}

ConsentInformation::Status ConsentInformation::consentStatus() const {
    ensureLoaded();
    switch (answer) {
        case Answer::granted:
        case Answer::declined: return Status::obtained;
        case Answer::notRequired: return Status::notRequired;
        case Answer::none: break;
    }
    // With no answer, the status is required after an update and unknown before one.
    return updated ? Status::required : Status::unknown;
}

bool ConsentInformation::canRequestAds() const {
    ensureLoaded();
    // Both declined and none block ad requests.
    return answer == Answer::granted || answer == Answer::notRequired;
}

bool ConsentInformation::isFormRequired() const {
    ensureLoaded();
    // All three must hold: an update has run, the mode requires consent, and nothing is stored. A
    // stored declined therefore never brings the form back.
    return updated && mode.required && answer == Answer::none;
}

ConsentInformation::Answer ConsentInformation::storedAnswer() const {
    ensureLoaded();
    return answer;
}

void ConsentInformation::setTestMode(TestMode newMode) { mode = std::move(newMode); }

// loaded is cleared, so the next reader reads the file again even if the path is unchanged.
void ConsentInformation::reset() {
    mode = TestMode{};
    loaded = false;
    answer = Answer::none;
    updated = false;
    formPresentations = 0;
}
