/*
 * Builds the popup shown when a mail program or browser could not be started, from a Content value
 * made by mail or link. The constructor runs setupViews, setupLayout and setupRx in that order.
 * Kind decides the title and message, whether the subject row shows, and which label the buttons
 * hang below. present creates the popup, presents it without animation, resolves its layout and
 * then springs the card in. The only actions are copy and close, and copy temporarily relabels its
 * button through a cancellable delayed reset.
 */
#include "OpenFailurePopup.h"

#include "PopupCard.h"

#include "Dispatch/Schedulers.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Spring.h"

#include <QClipboard>
#include <QGuiApplication>

OpenFailurePopup::Content OpenFailurePopup::mail(const QString& address, const QString& subject) {
    return Content{Kind::mail, address, subject};
}

OpenFailurePopup::Content OpenFailurePopup::link(const QUrl& url) {
    // Readable, yet still an address that parses back to the same link.
    return Content{Kind::link, url.toString(QUrl::PrettyDecoded), {}};
}

OpenFailurePopup::OpenFailurePopup(Content content, QWidget* parent) : ui::ViewController(parent), shown(std::move(content)) {
    modalPresentationStyle = ui::PresentationStyle::overFullScreen;
    setupViews();
    setupLayout();
    setupRx();
}

OpenFailurePopup* OpenFailurePopup::present(ui::ViewController* from, Content content) {
    // A null presenter creates nothing and returns nullptr.
    if (!from) return nullptr;
    auto* popup = new OpenFailurePopup(std::move(content));
    from->present(popup, false);
    // The card's constraints are resolved before the spring animation starts on it.
    ui::layoutIfNeeded(popup);
    ui::springIn(popup->frameView);
    return popup;
}

void OpenFailurePopup::setupViews() {
    setBackgroundColor(Qt::transparent);
    popupcard::styleBackdropAndCard(opacityButton, frameView);
    const bool mail = shown.kind == Kind::mail;
    popupcard::styleTitle(titleLabel, mail ? QStringLiteral("No mail program") : QStringLiteral("No browser"));
    // Titles are centred and setNumberOfLines(0) lets a long title wrap onto any number of lines.
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setNumberOfLines(0);
    subtitleLabel->setText(mail ? QStringLiteral("No mail program could be started. Write to us at this address:")
                                : QStringLiteral("No browser could be started. Open this link in a browser:"));
    subtitleLabel->setTextColor(AppColor::primaryText);
    subtitleLabel->setFont(appFont(14, FontWeight::regular));
    subtitleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    subtitleLabel->setNumberOfLines(0);

    addressLabel->setText(shown.address);
    addressLabel->setTextColor(AppColor::primaryText);
    addressLabel->setFont(appFont(16, FontWeight::bold));
    addressLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    addressLabel->setNumberOfLines(0);
    // A link gets an empty subject that is also hidden.
    subjectLabel->setText(mail ? QStringLiteral("Subject: ") + shown.subject : QString());
    subjectLabel->setTextColor(AppColor::secondaryText);
    subjectLabel->setFont(appFont(14, FontWeight::regular));
    subjectLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    subjectLabel->setNumberOfLines(0);
    subjectLabel->setHidden(!mail);

    popupcard::styleButton(copyButton, QStringLiteral("Copy"), AppColor::popupBackground, AppColor::accent);
    popupcard::styleButton(okButton, QStringLiteral("OK"), AppColor::primaryText, AppColor::surface);
}

void OpenFailurePopup::setupLayout() {
    const double s = designScale();
    popupcard::addViews(this, opacityButton, frameView, {titleLabel, subtitleLabel, addressLabel, subjectLabel, copyButton, okButton});
    ui::holdFocusWhileShown(this, [this] { return okButton.get(); });
    popupcard::layoutCard(this, opacityButton, frameView, titleLabel, subtitleLabel);
    // address: the card's width less 20 each side, 14 below the message
    ui::layout(addressLabel).horizontalEdges().equalTo(frameView).inset(20 * s);
    ui::layout(addressLabel).top().equalTo(subtitleLabel).bottom().offset(14 * s);
    // subject: 6 under the address (a link has none)
    ui::layout(subjectLabel).horizontalEdges().equalTo(frameView).inset(20 * s);
    ui::layout(subjectLabel).top().equalTo(addressLabel).bottom().offset(6 * s);
    // For a link the buttons sit below the address, so the hidden subject leaves no gap. For a
    // mail they sit below the subject.
    popupcard::layoutButtonPair(frameView, shown.kind == Kind::mail ? subjectLabel.get() : addressLabel.get(), copyButton, okButton);
}

void OpenFailurePopup::setupRx() {
    // The backdrop and OK both close the popup. Escape clicks the backdrop through the
    // closeOnEscape hook set in addViews, so it closes it too.
    popupcard::onTap(opacityButton, disposeBag, [this] { close(); });
    popupcard::onTap(okButton, disposeBag, [this] { close(); });
    popupcard::onTap(copyButton, disposeBag, [this] { copy(); });
}

void OpenFailurePopup::copy() {
    QGuiApplication::clipboard()->setText(shown.address);
    // The button itself says so, for a moment, where the person is looking.
    popupcard::styleButton(copyButton, QStringLiteral("Copied"), AppColor::popupBackground, AppColor::accent);
    // Any pending reset is cancelled first so each tap restarts the count. Without this, taps at 0
    // s and 1.0 s would restore "Copy" at 1.5 s instead of 2.5 s.
    copiedTitleReset.dispose();
    // The delayed reset is tied to this popup, and its handle is kept so the next copy can cancel
    // it.
    copiedTitleReset = dispatchMainAfter(copiedSeconds, this, [this] {
        popupcard::styleButton(copyButton, QStringLiteral("Copy"), AppColor::popupBackground, AppColor::accent);
    });
}

void OpenFailurePopup::close() {
    // Dismissed, the popup is deleted rather than hidden: the focus goes back first.
    ui::handFocusBack(this);
    // The popup is dismissed without animation.
    dismiss(false);
}
