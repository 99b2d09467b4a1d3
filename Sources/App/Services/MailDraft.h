#pragma once

#include <QString>
#include <QStringList>

// A mail as its sender fills it in: recipients, subject and plain-text body.
struct MailDraft {
    QStringList toRecipients;
    QString subject;
    QString body;
};
