#include "ConsentForm.h"

#include "ConsentFormDialog.h"
#include "Dispatch/Schedulers.h"

#include <QWidget>

#include <memory>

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
        Schedulers::main()->schedule([finish] { finish(std::nullopt); });
        return;
    }
    if (mode.formError) {
        Schedulers::main()->schedule([finish, error = *mode.formError] { finish(error); });
        return;
    }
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
    auto* dialog = new ConsentFormDialog(from ? from->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, finish](int) {
        switch (dialog->choice()) {
            case ConsentFormDialog::Choice::accepted:
                ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::granted);
                break;
            case ConsentFormDialog::Choice::declined:
                ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::declined);
                break;
            case ConsentFormDialog::Choice::none:
                break;
        }
        finish(std::nullopt);
    });
    // Whatever closes the form (even its window going away), the caller hears back.
    QObject::connect(dialog, &QObject::destroyed, [finish] { finish(std::nullopt); });
    dialog->open();
}
