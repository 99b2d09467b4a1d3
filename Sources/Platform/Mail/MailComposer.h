#pragma once

#include "MailComposeResult.h"

#include "Foundation/Error.h"
#include "Widgets/Button.h"
#include "Widgets/Label.h"
#include "Widgets/TextField.h"
#include "Widgets/TextView.h"
#include "Widgets/ViewController.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The desktop's mail composer: a dialog showing the recipients, an editable subject and an
// editable plain-text body. Send hands the whole message to the desktop's mail program as one
// percent-encoded mailto: address and, once the desktop has answered, finishes as sent (failed
// when nothing took it); Send stays disabled meanwhile. Cancel finishes as cancelled, also while
// a Send waits, whose answer is then dropped. Finishing does not close it: whoever presented it
// dismisses it.
class MailComposer : public ui::ViewController {
    Q_OBJECT
public:
    using FinishHandler = std::function<void(MailComposeResult result, const std::optional<Error>& error)>;
    using CanSendMailProvider = std::function<bool()>;

    explicit MailComposer(QWidget* parent = nullptr);

    // Whether the desktop has a mail program for mailto: addresses: the same check that decides
    // whether the desktop is handed a mailto: address at all.
    static bool canSendMail();
    // Replaces the check (none: ask the desktop again). Tests answer for it.
    static void setCanSendMailProvider(CanSendMailProvider provider);
    // mailto:<recipients>?subject=…&body=…, every value percent-encoded (line breaks, spaces,
    // "&", "+", "#" and "?" included), so the message arrives as written.
    static QUrl mailtoUrl(const QStringList& recipients, const QString& subject, const QString& body);

    void setToRecipients(const QStringList& recipients);
    QStringList toRecipients() const { return recipients; }
    void setSubject(const QString& subject);
    QString subject() const;
    // Plain text only: markup is shown and sent as written.
    void setMessageBody(const QString& body);
    QString messageBody() const;

    // Called once per finish.
    FinishHandler didFinish;

    void send();
    void cancel();

    ui::Button* cancelButton = nullptr;
    ui::Button* sendButton = nullptr;

protected:
    void layoutSubviews() override;

private:
    void setupViews();
    void finish(MailComposeResult result, const std::optional<Error>& error);

    QStringList recipients;
    bool sending = false;
    int sendAttempt = 0;
    ui::View* card = nullptr;
    ui::Label* titleLabel = nullptr;
    ui::Label* toLabel = nullptr;
    ui::TextField* subjectField = nullptr;
    ui::TextView* bodyView = nullptr;
};
