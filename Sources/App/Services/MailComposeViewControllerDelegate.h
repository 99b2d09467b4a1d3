#pragma once

#include "Foundation/Error.h"
#include "Mail/MailComposeResult.h"

#include <optional>

class MailComposeViewController;

// Hears how a composer finished (sent, saved, cancelled or failed).
class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeController(MailComposeViewController* controller, MailComposeResult result,
                                       const std::optional<Error>& error) = 0;
};
