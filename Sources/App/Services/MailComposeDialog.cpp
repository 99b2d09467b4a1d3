/*
 * Adapts the desktop mail composer to MailComposeViewController by sending its finish to the
 * delegate set on it.
 */
#include "MailComposeDialog.h"

MailComposeDialog::MailComposeDialog(QWidget* parent) : MailComposer(parent) {
    // The delegate is read when the finish fires, so clearing it first silences the report.
    didFinish = [this](MailComposeResult result, const std::optional<Error>& error) {
        if (delegate) delegate->mailComposeController(this, result, error);
    };
}

void MailComposeDialog::dismissComposer(bool animated, std::function<void()> completion) {
    if (presentingViewController()) {
        dismiss(animated, std::move(completion));
        return;
    }
    // Never shown: nothing to close, only to release.
    deleteLater();
    if (completion) completion();
}
