#pragma once

#include "MailComposeDialog.h"
#include "MailComposeViewController.h"
#include "MailDraft.h"

#include "Foundation/Result.h"

#include <QPointer>

#include <functional>
#include <optional>

// The app's one way to the mail composer. It hands out a composer for the caller to fill and
// present, and is that composer's delegate: on finish it calls the caller's completion (which
// then closes the composer) or closes the composer itself, and forgets it. One composer at a
// time: a new request closes the one held and drops its completion uncalled. When mail cannot
// be sent it hands out nothing and opens the draft as a mailto: address instead; when nothing
// takes that either, the caller hears why, later, to tell the user.
class MailController : public MailComposeViewControllerDelegate {
public:
    using CompletionHandler =
        std::function<void(MailComposeViewController* composer, MailComposeResult result, const std::optional<Error>& error)>;
    using NotOpenedHandler = std::function<void(const Error& error)>;

    static MailController& shared();
    MailController() = default;
    ~MailController() override;
    MailController(const MailController&) = delete;
    MailController& operator=(const MailController&) = delete;

    // The desktop composer; `fallback` is what the mailto: address carries when none can be made,
    // and `notOpened` hears when no program took that address.
    MailComposeDialog* makeMailComposer(CompletionHandler completion = {}, const MailDraft& fallback = {},
                                        NotOpenedHandler notOpened = {});

    template <MailComposeViewControllerType Composer>
    Composer* makeMailComposerOfType(CompletionHandler completion = {}, const MailDraft& fallback = {},
                                     NotOpenedHandler notOpened = {}) {
        if (!Composer::canSendMail()) {
            openMailto(fallback, std::move(notOpened));
            return nullptr;
        }
        dropHeldComposer();
        auto* composer = new Composer();
        hold(composer, composer, std::move(completion));
        return composer;
    }

    void mailComposeController(MailComposeViewController* controller, MailComposeResult result,
                               const std::optional<Error>& error) override;

    // The composer now shown, if any.
    MailComposeViewController* heldComposer() const;

private:
    // notOpened hears later when no program took the address.
    static void openMailto(const MailDraft& draft, NotOpenedHandler notOpened);
    void dropHeldComposer();
    void hold(MailComposeViewController* composer, QObject* object, CompletionHandler completion);
    void forget();

    CompletionHandler completionHandler;
    MailComposeViewController* mailComposeViewController = nullptr;
    QPointer<QObject> mailComposeObject;
};
