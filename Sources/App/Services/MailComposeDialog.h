#pragma once

#include "MailComposeViewController.h"

#include "Mail/MailComposer.h"

// The desktop's mail composer as MailController hands it out: its finish goes to the delegate.
class MailComposeDialog : public MailComposer, public MailComposeViewController {
    Q_OBJECT
public:
    explicit MailComposeDialog(QWidget* parent = nullptr);

    static bool canSendMail() { return MailComposer::canSendMail(); }

    MailComposeViewControllerDelegate* mailComposeDelegate() const override { return delegate; }
    void setMailComposeDelegate(MailComposeViewControllerDelegate* value) override { delegate = value; }
    void dismissComposer(bool animated, std::function<void()> completion) override;

private:
    MailComposeViewControllerDelegate* delegate = nullptr;
};
