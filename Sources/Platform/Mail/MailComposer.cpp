/*
 * Builds the composer card from the app's ui widgets and constraint layout, and drives Send and
 * Cancel through three pieces of state: the recipients, a sending flag and an attempt counter.
 * send() builds a mailto: URL with mailtoUrl and hands it to URLOpener; the asynchronous answer is
 * matched against sendAttempt, so a Cancel in between, which bumps the counter, turns the late
 * answer into a no-op. Both paths end in finish(), which only calls didFinish. The constructor
 * runs setupViews first, since every setter writes into the widgets it creates.
 */
#include "MailComposer.h"

#include "System/URLOpener.h"
#include "Widgets/EscapeKey.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QPointer>

namespace {

const QColor cardColor(255, 255, 255);
const QColor dimColor(0, 0, 0, 90);
const QColor lineColor(224, 224, 228);
const QColor mainText(17, 17, 17);
const QColor secondaryText(120, 120, 126);
const QColor actionBlue(0, 122, 255);

// The body is capped twice: setMessageBody cuts longer text, and the text view refuses typing past
// it.
constexpr int maximumBodyCharacters = 20000;

QFont fontOf(int pixels, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Blue when enabled and grey when disabled, so Send's enabled state shows in its colour.
ui::Button* textButton(QWidget* parent, const QString& title, QFont::Weight weight) {
    auto* button = new ui::Button(parent);
    button->setTitle(title);
    button->setTitleColor(actionBlue);
    button->setTitleColor(secondaryText, ui::ControlState::disabled);
    button->setTitleFont(fontOf(16, weight));
    return button;
}

}  // namespace

MailComposer::MailComposer(QWidget* parent) : ui::ViewController(parent) {
    modalPresentationStyle = ui::PresentationStyle::overFullScreen;
    setupViews();
}

bool MailComposer::canSendMail() { return URLOpener::hasMailHandler(); }

void MailComposer::setCanSendMailProvider(CanSendMailProvider provider) { URLOpener::setMailHandlerCheck(std::move(provider)); }

QUrl MailComposer::mailtoUrl(const QStringList& to, const QString& subject, const QString& body) {
    QStringList addresses;
    for (const QString& address : to) addresses << QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed(), "@"));
    // Percent-encoded output is plain ASCII, so toLatin1 loses nothing.
    QByteArray text = "mailto:" + addresses.join(QLatin1Char(',')).toLatin1();
    QList<QByteArray> fields;
    if (!subject.isEmpty()) fields << "subject=" + QUrl::toPercentEncoding(subject);
    if (!body.isEmpty()) fields << "body=" + QUrl::toPercentEncoding(body);
    // The query is added only when a field exists; with neither subject nor body the URL is just
    // mailto: and the addresses.
    if (!fields.isEmpty()) text += "?" + fields.join('&');
    // StrictMode parses the already-encoded bytes without tolerant fixes; malformed input would
    // yield an invalid QUrl.
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

void MailComposer::setupViews() {
    // The controller's own background is the translucent dim around the card.
    setBackgroundColor(dimColor);
    card = new ui::View(this);
    card->setBackgroundColor(cardColor);
    card->setCornerRadius(14);
    card->setShadow(QColor(0, 0, 0, 60), 24, QPointF(0, 8));

    cancelButton = textButton(card, QStringLiteral("Cancel"), QFont::Normal);
    sendButton = textButton(card, QStringLiteral("Send"), QFont::DemiBold);
    titleLabel = new ui::Label(card);
    titleLabel->setText(QStringLiteral("New Message"));
    titleLabel->setFont(fontOf(17, QFont::DemiBold));
    titleLabel->setTextColor(mainText);
    titleLabel->setAlignment(Qt::AlignCenter);

    toLabel = new ui::Label(card);
    toLabel->setFont(fontOf(15, QFont::Normal));
    toLabel->setTextColor(mainText);
    auto* toLine = new ui::View(card);
    toLine->setBackgroundColor(lineColor);

    subjectField = new ui::TextField(card);
    subjectField->setFont(fontOf(15, QFont::Normal));
    subjectField->setTextColor(mainText);
    subjectField->setPlaceholder(QStringLiteral("Subject"), secondaryText);
    subjectField->setBackgroundColor(cardColor);
    subjectField->setMaximumLength(500);
    auto* subjectLine = new ui::View(card);
    subjectLine->setBackgroundColor(lineColor);

    bodyView = new ui::TextView(card);
    bodyView->setFont(fontOf(15, QFont::Normal));
    bodyView->setTextColor(mainText);
    bodyView->setBackgroundColor(cardColor);
    bodyView->setMaximumLength(maximumBodyCharacters);
    bodyView->setMinimumTextHeight(160);
    bodyView->setMaximumTextHeight(260);

    using ui::layout;
    // Top row: Cancel, title and Send share one centre line; below come To, a rule, Subject, a
    // rule, and the body pinned to the card's bottom, so the body fills the rest.
    layout(cancelButton).top().equalTo(card).offset(10);
    layout(cancelButton).leading().equalTo(card).offset(14);
    layout(cancelButton).height().equalTo(32);
    layout(sendButton).centerY().equalTo(cancelButton);
    layout(sendButton).trailing().equalTo(card).offset(-14);
    layout(sendButton).height().equalTo(32);
    layout(titleLabel).centerY().equalTo(cancelButton);
    layout(titleLabel).centerX().equalTo(card);
    layout(toLabel).top().equalTo(cancelButton).bottom().offset(14);
    layout(toLabel).horizontalEdges().equalTo(card).inset(16);
    layout(toLine).top().equalTo(toLabel).bottom().offset(10);
    layout(toLine).horizontalEdges().equalTo(card).inset(16);
    layout(toLine).height().equalTo(1);
    layout(subjectField).top().equalTo(toLine).bottom().offset(4);
    layout(subjectField).horizontalEdges().equalTo(card).inset(12);
    layout(subjectField).height().equalTo(34);
    layout(subjectLine).top().equalTo(subjectField).bottom().offset(4);
    layout(subjectLine).horizontalEdges().equalTo(card).inset(16);
    layout(subjectLine).height().equalTo(1);
    layout(bodyView).top().equalTo(subjectLine).bottom().offset(6);
    layout(bodyView).horizontalEdges().equalTo(card).inset(12);
    layout(bodyView).bottom().equalTo(card).offset(-12);

    // The handlers hold a QPointer, so a click or Escape arriving after the composer is gone does
    // nothing.
    QPointer<MailComposer> self(this);
    connect(cancelButton, &QAbstractButton::clicked, this, [self] {
        if (self) self->cancel();
    });
    // Escape is "Cancel".
    ui::setEscapeAction(this, [self] {
        // Going through click() reuses the clicked connection above, so Escape and the button run
        // the same path.
        if (self) self->cancelButton->click();
    });
    connect(sendButton, &QAbstractButton::clicked, this, [self] {
        if (self) self->send();
    });
    // Starts with no recipients: fills the To label and keeps Send disabled until a non-empty list
    // is set.
    setToRecipients({});
}

void MailComposer::layoutSubviews() {
    // A card across the window with a margin, tall enough for the body.
    const int margin = 16;
    // The height is capped at 480 and the card sits a third of the way down the spare space, never
    // above the margin; an 800-high window gives height 480 and top max(16, 320/3) = 106.
    const int height = std::min(this->height() - 2 * margin, 480);
    card->setGeometry(margin, std::max(margin, (this->height() - height) / 3), width() - 2 * margin, height);
}

void MailComposer::setToRecipients(const QStringList& value) {
    recipients = value;
    toLabel->setText(QStringLiteral("To: ") + value.join(QStringLiteral(", ")));
    // Send is enabled only with a recipient and no send in flight, so setting recipients mid-send
    // keeps it disabled.
    sendButton->setEnabled(!value.isEmpty() && !sending);
}

void MailComposer::setSubject(const QString& subject) { subjectField->setText(subject); }

QString MailComposer::subject() const { return subjectField->text(); }

// left() counts UTF-16 code units, so a longer body is cut to exactly maximumBodyCharacters of
// them.
void MailComposer::setMessageBody(const QString& body) { bodyView->setText(body.left(maximumBodyCharacters)); }

QString MailComposer::messageBody() const { return bodyView->text(); }

void MailComposer::send() {
    if (recipients.isEmpty() || sending) return;
    // Send waits, disabled, until the mail program has answered; the composer finishes then.
    sending = true;
    sendButton->setEnabled(false);
    QPointer<MailComposer> self(this);
    // Each send takes a new attempt number; the callback compares it with sendAttempt, which
    // cancel() also increments, to tell its own answer from a stale one.
    const int attempt = ++sendAttempt;
    URLOpener::shared().open(mailtoUrl(recipients, subject(), messageBody()), [self, attempt](const VoidResult& handed) {
        // A Cancel meanwhile has finished the composer already.
        if (!self || attempt != self->sendAttempt) return;
        self->sending = false;
        // Send is re-enabled before finishing, so a composer still on screen after a failure can
        // send again.
        self->sendButton->setEnabled(!self->recipients.isEmpty());
        if (handed) self->finish(MailComposeResult::sent, std::nullopt);
        else self->finish(MailComposeResult::failed, Error{"Mail", 1, "No mail program took the message."});
    });
}

void MailComposer::cancel() {
    // Cancelling mid-send clears the flag and bumps sendAttempt, so the pending answer is dropped
    // and only cancelled is reported.
    if (sending) {
        sending = false;
        ++sendAttempt;
        sendButton->setEnabled(!recipients.isEmpty());
    }
    finish(MailComposeResult::cancelled, std::nullopt);
}

void MailComposer::finish(MailComposeResult result, const std::optional<Error>& error) {
    // With no handler set, finishing has no effect at all.
    if (didFinish) didFinish(result, error);
}
