/*
 * Holds at most one composer with its completion and acts as that composer's delegate. hold sets
 * both pointers and the completion, and forget clears them. heldComposer returns the composer only
 * while its QObject side exists, because the QPointer clears itself when the composer is
 * destroyed. A finish from the held composer moves the completion out and forgets the composer
 * before calling it, so the completion can ask for a new composer.
 */
#include "MailController.h"

#include "System/URLOpener.h"

MailController& MailController::shared() {
    static MailController controller;
    return controller;
}

MailController::~MailController() {
    // A composer that outlives the controller must not report its finish to a destroyed delegate.
    if (auto* composer = heldComposer()) composer->setMailComposeDelegate(nullptr);
}

MailComposeDialog* MailController::makeMailComposer(CompletionHandler completion, const MailDraft& fallback,
                                                    NotOpenedHandler notOpened) {
    return makeMailComposerOfType<MailComposeDialog>(std::move(completion), fallback, std::move(notOpened));
}

MailComposeViewController* MailController::heldComposer() const {
    // The raw pointer is handed out only while the QPointer shows the object still exists.
    return mailComposeObject ? mailComposeViewController : nullptr;
}

void MailController::openMailto(const MailDraft& draft, NotOpenedHandler notOpened) {
    // The draft travels in the address, so the mail program still gets the whole message.
    URLOpener::shared().open(MailComposer::mailtoUrl(draft.toRecipients, draft.subject, draft.body),
                             [notOpened = std::move(notOpened)](const VoidResult& opened) {
                                 if (!opened && notOpened) notOpened(opened.error());
                             });
}

void MailController::dropHeldComposer() {
    MailComposeViewController* held = heldComposer();
    // The old completion is discarded uncalled. The delegate is cleared before dismissing, so
    // closing reports no finish.
    forget();
    if (!held) return;
    held->setMailComposeDelegate(nullptr);
    held->dismissComposer(true, {});
}

void MailController::hold(MailComposeViewController* composer, QObject* object, CompletionHandler completion) {
    completionHandler = std::move(completion);
    composer->setMailComposeDelegate(this);
    mailComposeViewController = composer;
    mailComposeObject = object;
}

void MailController::forget() {
    completionHandler = {};
    mailComposeViewController = nullptr;
    mailComposeObject = nullptr;
}

void MailController::mailComposeController(MailComposeViewController* controller, MailComposeResult result,
                                           const std::optional<Error>& error) {
    // A composer this controller no longer holds (replaced, or already finished) changes nothing.
    if (!controller || controller != heldComposer()) return;
    // The completion is moved out before forget clears the field, so it runs on a controller that
    // already holds nothing.
    CompletionHandler completion = std::move(completionHandler);
    forget();
    controller->setMailComposeDelegate(nullptr);
    if (completion) completion(controller, result, error);
    else controller->dismissComposer(true, {});
}
