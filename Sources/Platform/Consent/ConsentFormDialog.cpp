#include "ConsentFormDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConsentFormDialog::ConsentFormDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("consentForm"));
    setWindowTitle(QStringLiteral("Ads and your data"));
    setModal(true);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setMinimumWidth(360);

    auto* title = new QLabel(QStringLiteral("Ads and your data"), this);
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto* body = new QLabel(QStringLiteral(
                                "This app is free because it shows ads. With your consent, the ad network may use "
                                "data from this device to choose and measure the ads you see.\n\n"
                                "If you decline, no ads are requested. You are asked only once."),
                            this);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);

    declineButtonView = new QPushButton(QStringLiteral("Decline"), this);
    declineButtonView->setObjectName(QStringLiteral("consentDeclineButton"));
    acceptButtonView = new QPushButton(QStringLiteral("Accept"), this);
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
        chosen = Choice::accepted;
        accept();
    });
    connect(declineButtonView, &QPushButton::clicked, this, [this] {
        chosen = Choice::declined;
        reject();
    });
}
