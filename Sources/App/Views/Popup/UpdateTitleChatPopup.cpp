#include "UpdateTitleChatPopup.h"

#include "PopupCard.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Graphemes.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/Layout/ConstraintLayout.h"

UpdateTitleChatPopup::UpdateTitleChatPopup(QWidget* parent)
    : UpdateTitleChatPopup(ModelManagerImpl::shared(), RemoteConfigManagerImpl::shared().limitConfigPublisher.value().chat_name,
                           parent) {}

UpdateTitleChatPopup::UpdateTitleChatPopup(ModelManagerImpl& modelManager, std::int64_t chatNameLimit, QWidget* parent)
    : ui::View(parent), modelManager(modelManager), chatNameLimit(chatNameLimit) {
    setupViews();
    setupLayout();
    setupRx();
}

void UpdateTitleChatPopup::setupViews() {
    const double s = designScale();
    opacityButton->setBackgroundColor(QColor(0, 0, 0, int(0.8 * 255)));
    frameView->setBackgroundColor(AppColor::popupBackground);
    frameView->setCornerRadius(25 * s);
    frameView->setClipsToBounds(true);

    titleLabel->setText(QStringLiteral("Rename conversation"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setTextColor(AppColor::primaryText);
    titleLabel->setFont(appFont(16, FontWeight::bold));

    titleChatFrame->setBackgroundColor(AppColor::surface);
    titleChatFrame->setCornerRadius(15 * s);
    titleChatFrame->setClipsToBounds(true);

    titleChatTextView->setTextColor(AppColor::primaryText);
    titleChatTextView->setBackgroundColor(Qt::transparent);
    titleChatTextView->setFont(appFont(14, FontWeight::regular));
    titleChatTextView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    titleChatTextView->document()->setDocumentMargin(0);
    titleChatTextView->setInsets(QMargins());
    titleChatTextView->setShouldChange(whileAlive(this, [this](const QString& current, ui::TextRange range, const QString& replacement) {
        return shouldChangeTitle(current, range.location, range.length, replacement);
    }));
    popupcard::confirmOnReturn(titleChatTextView, renameButton);
    ui::holdFocusWhileShown(this, [this] { return titleChatTextView.get(); });

    cancelButton->setAttributedTitle(ui::AttributedString(
        QStringLiteral("Cancel"), {.font = appFont(18, FontWeight::bold), .color = AppColor::primaryText, .underline = false, .kerning = std::nullopt}));
    cancelButton->setBackgroundColor(AppColor::surface);
    cancelButton->setCornerRadius(25 * s);
    cancelButton->setClipsToBounds(true);

    renameButton->setAttributedTitle(ui::AttributedString(
        QStringLiteral("Rename"), {.font = appFont(18, FontWeight::bold), .color = AppColor::popupBackground, .underline = false, .kerning = std::nullopt}));
    renameButton->setBackgroundColor(AppColor::accent);
    renameButton->setCornerRadius(25 * s);
    renameButton->setClipsToBounds(true);
}

void UpdateTitleChatPopup::setupLayout() {
    ui::addSubview(this, opacityButton);
    popupcard::closeOnEscape(this, opacityButton);
    ui::addSubview(this, frameView);
    ui::addSubview(frameView, titleLabel);
    ui::addSubview(frameView, titleChatFrame);
    ui::addSubview(frameView, cancelButton);
    ui::addSubview(frameView, renameButton);
    ui::addSubview(titleChatFrame, titleChatTextView);

    const double s = designScale();
    // backdrop: the whole popup
    ui::layout(opacityButton).edges().equalTo(this);
    // card: 26 in from either side, 120 below the top, as high as its content
    popupcard::layoutCardWidth(this, frameView, 26 * s);
    ui::layout(frameView).top().equalTo(this).top().offset(120 * s);
    // title: 40 from the card's top, 20 in, 51 high
    ui::layout(titleLabel).top().equalTo(frameView).top().offset(40 * s);
    ui::layout(titleLabel).horizontalEdges().equalTo(frameView).inset(20 * s);
    ui::layout(titleLabel).height().equalTo(51 * s);
    // text box: 20 in, 30 below the title, 90 high; the text 8 inside it
    ui::layout(titleChatFrame).horizontalEdges().equalTo(frameView).inset(20 * s);
    ui::layout(titleChatFrame).top().equalTo(titleLabel).bottom().offset(30 * s);
    ui::layout(titleChatFrame).height().equalTo(90 * s);
    ui::layout(titleChatTextView).edges().equalTo(titleChatFrame).inset(8 * s);
    // Cancel: 30 below the box, 20 in, 40 above the card's bottom, 50 high, 0.423 of the card
    ui::layout(cancelButton).top().equalTo(titleChatFrame).bottom().offset(30 * s);
    ui::layout(cancelButton).leading().equalTo(frameView).leading().offset(20 * s);
    ui::layout(cancelButton).bottom().equalTo(frameView).bottom().offset(-40 * s);
    ui::layout(cancelButton).height().equalTo(50 * s);
    ui::layout(cancelButton).width().equalTo(frameView).width().multipliedBy(0.423);
    // Rename: 20 in from the right, level with Cancel, the same size
    ui::layout(renameButton).trailing().equalTo(frameView).trailing().offset(-20 * s);
    ui::layout(renameButton).centerY().equalTo(cancelButton);
    ui::layout(renameButton).height().equalTo(50 * s);
    ui::layout(renameButton).width().equalTo(frameView).width().multipliedBy(0.423);
}

void UpdateTitleChatPopup::setupRx() {
    auto dismiss = whileAlive(this, [this](const Unit&) {
        if (dismissAction) dismissAction();
    });
    ui::throttledTap(opacityButton).observeOn(Schedulers::main()).subscribe(dismiss).disposedBy(disposeBag);
    ui::throttledTap(cancelButton).observeOn(Schedulers::main()).subscribe(dismiss).disposedBy(disposeBag);
    ui::throttledTap(renameButton).observeOn(Schedulers::main()).subscribe(whileAlive(this, [this](const Unit&) {
        renameChat();
    })).disposedBy(disposeBag);
}

void UpdateTitleChatPopup::renameChat() {
    const QString text = titleChatTextView->text();
    if (text.isEmpty()) return;
    if (chatId.empty()) return;
    // A rename that could not be stored keeps the popup and its text; the manager printed why.
    if (!modelManager.renameChat(chatId, text.toStdString())) return;
    if (dismissAction) dismissAction();
}

bool UpdateTitleChatPopup::shouldChangeTitle(const QString& current, int location, int length, const QString& replacement) {
    if (chatNameLimit <= 0) return true;
    // Counted on the whole text the change leaves: the halves of a flag pair with their
    // neighbours across the join, so the counts of the parts do not add up. A title already past
    // the limit (a stored one) may still shrink.
    const QString after = QString(current).replace(location, length, replacement);
    if (ui::graphemes::allowsChange(current, after, chatNameLimit)) return true;
    // Too long (a paste): put in the longest part that fits once the refused change has been undone.
    const QString fitting = ui::graphemes::fittingPrefix(current, location, length, replacement, chatNameLimit);
    if (fitting.isEmpty()) return false;
    // Queued on the text view itself: it runs only while the view lives.
    ui::TextView* textView = titleChatTextView.get();
    QMetaObject::invokeMethod(
        textView,
        [textView, location, length, fitting] {
            const int end = int(textView->text().size());
            QTextCursor cursor = textView->textCursor();
            cursor.setPosition(std::min(location, end));
            cursor.setPosition(std::min(location + length, end), QTextCursor::KeepAnchor);
            cursor.insertText(fitting);
            textView->setTextCursor(cursor);
        },
        Qt::QueuedConnection);
    return false;
}
