/*
 * Builds the consent dialog from ConsentForm::question(): a bold title, the message as wrapped
 * plain text, and Decline and Accept buttons, with Accept as the default. Each button records its
 * choice before closing the dialog. A finished handler reading choice() can therefore tell an
 * answer from any other close, which leaves none.
 */
#include "ConsentFormDialog.h"

#include "ConsentForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ConsentFormDialog::ConsentFormDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("consentForm"));
    setModal(true);
    // With a parent only that window is blocked; without one the whole application is.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // Never wider than the window it belongs to.
    const int room = parent ? std::max(200, parent->window()->width() - 32) : 420;
    setMinimumWidth(std::min(360, room));
    setMaximumWidth(std::max(std::min(room, 480), minimumWidth()));
    const SystemQuestion question = ConsentForm::question();
    setWindowTitle(question.title);

    auto* title = new QLabel(question.title, this);
    // Plain text keeps the question's strings from being read as rich text.
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto* body = new QLabel(question.message, this);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);

    declineButtonView = new QPushButton(question.declineTitle, this);
    declineButtonView->setObjectName(QStringLiteral("consentDeclineButton"));
    acceptButtonView = new QPushButton(question.acceptTitle, this);
    acceptButtonView->setObjectName(QStringLiteral("consentAcceptButton"));
    acceptButtonView->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(declineButtonView);
    buttons->addWidget(acceptButtonView);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addLayout(buttons);

    connect(acceptButtonView, &QPushButton::clicked, this, [this] {
        // chosen is set before accept(), because accept emits finished and the handler reads
        // choice() there.
        chosen = Choice::accepted;
        accept();
    });
    connect(declineButtonView, &QPushButton::clicked, this, [this] {
        chosen = Choice::declined;
        reject();
    });
}
