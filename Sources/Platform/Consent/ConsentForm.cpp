/*
 * Shows the ad consent question and records the answer in ConsentInformation.
 * loadAndPresentIfRequired completes through the main scheduler when no form is required, when the
 * test mode scripts a form error, or when it scripts an auto-answer. Otherwise it hands question()
 * to the current presenter and stores granted or declined from the presenter's answer. The
 * presenter is a function-local static that starts as askWithDialog and is swapped by
 * setPresenter. The completion and the dialog's answer are each wrapped in a shared one-shot, so
 * any second call does nothing.
 */
#include "ConsentForm.h"

#include "ConsentFormDialog.h"
#include "Dispatch/Schedulers.h"

#include <QWidget>

#include <memory>

namespace {
// The plain dialog. Whatever closes it (even its window going away), the caller hears back once.
void askWithDialog(QWidget* from, const SystemQuestion&, std::function<void(SystemQuestionAnswer)> answered) {
    // The dialog is parented to the top-level window of from, or has no parent when from is null.
    auto* dialog = new ConsentFormDialog(from ? from->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto once = std::make_shared<std::function<void(SystemQuestionAnswer)>>(std::move(answered));
    auto answer = [once](SystemQuestionAnswer value) {
        // finished and destroyed can both fire for one dialog. Whichever comes first answers, and
        // the other finds the function already taken.
        if (!*once) return;
        auto call = std::move(*once);
        *once = nullptr;
        call(value);
    };
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int) {
        switch (dialog->choice()) {
            case ConsentFormDialog::Choice::accepted: answer(SystemQuestionAnswer::accepted); break;
            case ConsentFormDialog::Choice::declined: answer(SystemQuestionAnswer::declined); break;
            case ConsentFormDialog::Choice::none: answer(SystemQuestionAnswer::dismissed); break;
        }
    });
    // This has no context object, so it still fires when the dialog is destroyed without
    // finishing, for example along with its parent window.
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(SystemQuestionAnswer::dismissed); });
    // open shows the dialog without blocking; the answer arrives later through finished.
    dialog->open();
}

SystemQuestionPresenter& presenter() {
    // Initialised once with askWithDialog; setPresenter assigns into this same static.
    static SystemQuestionPresenter current = askWithDialog;
    return current;
}
}  // namespace

void ConsentForm::loadAndPresentIfRequired(QWidget* from, ConsentInformation::Completion completion) {
    // Shared so that every road below calls it at most once.
    auto done = std::make_shared<ConsentInformation::Completion>(std::move(completion));
    auto finish = [done](std::optional<Error> error) {
        if (!*done) return;
        auto call = std::move(*done);
        *done = nullptr;
        call(std::move(error));
    };
    auto& info = ConsentInformation::shared();
    const auto& mode = info.testMode();
    if (!info.isFormRequired()) {
        // Even when nothing is to be shown, the completion runs later on the main scheduler and
        // never inside this call.
        Schedulers::main()->schedule([finish] { finish(std::nullopt); });
        return;
    }
    if (mode.formError) {
        Schedulers::main()->schedule([finish, error = *mode.formError] { finish(error); });
        return;
    }
    // The count is raised before the auto-answer branch, so scripted answers count as
    // presentations too.
    info.countFormPresentation();
    if (mode.autoAnswer) {
        const bool accepted = *mode.autoAnswer;
        Schedulers::main()->schedule([finish, accepted] {
            ConsentInformation::shared().storeAnswer(accepted ? ConsentInformation::Answer::granted
                                                               : ConsentInformation::Answer::declined);
            finish(std::nullopt);
        });
        return;
    }
    presenter()(from, question(), [finish](SystemQuestionAnswer answer) {
        // A dismissal stores nothing, so the answer stays none and isFormRequired is true again
        // next time.
        if (answer != SystemQuestionAnswer::dismissed)
            ConsentInformation::shared().storeAnswer(answer == SystemQuestionAnswer::accepted
                                                         ? ConsentInformation::Answer::granted
                                                         : ConsentInformation::Answer::declined);
        // The completion carries no error for every presenter answer, including a dismissal.
        finish(std::nullopt);
    });
}

SystemQuestion ConsentForm::question() {
    return {QStringLiteral("Ads and your data"),
            QStringLiteral("This app is free because it shows ads. With your consent, the ad network may use data "
                           "from this device to choose and measure the ads you see.\n\n"
                           "If you decline, no ads are requested. Your choice is kept; if you close this without "
                           "choosing, you are asked again at the next start."),
            QStringLiteral("Decline"), QStringLiteral("Accept")};
}

// A null presenter brings back askWithDialog instead of leaving an empty function to be called.
void ConsentForm::setPresenter(SystemQuestionPresenter value) { presenter() = value ? std::move(value) : askWithDialog; }
