/*
 * Builds the chat input bar, one rounded box that holds from top to bottom an edit banner and its
 * line, a photo thumbnail, the text entry and its line, and the Output row with its Text/Image
 * toggle. The plus and send buttons sit in the box's lower corners, and an open-keyboard
 * placeholder lies over the collapsed bar. setupLayout chains the rows bottom to top through
 * stored constraints. update rewrites their constants, so a hidden row and the gap under it shrink
 * to zero instead of being removed. Taps pass through bindTap to the owner's closures on the main
 * scheduler, and the toggle halves also restyle themselves through selectOutput.
 */
#include "InputChatView.h"

#include "InputStyles.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/RemoteConfigManagerImpl.h"

#include <QTextDocument>

#include <algorithm>
#include <climits>

namespace {

const QString placeholderText = QStringLiteral("Ask Oxu anything...");

// Gives an icon-only button a symbol in the primary text colour, with no rounding and a clear
// background, so only the glyph shows.
void styleSymbolButton(ui::Button* button, const QString& symbol, double pointSize, ui::SymbolWeight weight) {
    button->setSymbol(symbol, pointSize, weight);
    button->setTintColor(AppColor::primaryText);
    button->setCornerRadius(0);
    button->setClipsToBounds(true);
    button->setBackgroundColor(Qt::transparent);
}

}  // namespace

InputChatView::InputChatView(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
    setupRx();
    // Every owner starts the bar collapsed without a photo; doing it here too means the bar
    // never shows its build-time state, in which collapsed and open constraints overlap.
    update(ChatInputMode::collapsed, std::nullopt);
}

void InputChatView::setupViews() {
    const double s = designScale();
    frameView->setBackgroundColor(AppColor::surface);
    frameView->setCornerRadius(15 * s);
    frameView->setBorder(0.5, AppColor::separator);
    frameView->setClipsToBounds(true);

    editFrame->setClipsToBounds(true);
    editIcon->setSymbol(QStringLiteral("pencil.line"), 14, ui::SymbolWeight::medium);
    editIcon->setTintColor(AppColor::primaryText);
    editIcon->setContentMode(ui::ContentMode::aspectFit);
    editLabel->setText(QStringLiteral("Editing message"));
    editLabel->setTextColor(AppColor::primaryText);
    editLabel->setFont(appFont(14, FontWeight::regular));
    styleSymbolButton(editCloseButton, QStringLiteral("xmark.circle.fill"), 14, ui::SymbolWeight::medium);
    editLineView->setBackgroundColor(AppColor::separator);

    inputImageView->setContentMode(ui::ContentMode::aspectFill);
    inputImageView->setCornerRadius(10 * s);
    inputImageView->setClipsToBounds(true);
    inputImageView->setImageNamed(QStringLiteral("app_icon_1"));
    inputImageCloseButton->setImageNamed(QStringLiteral("ic_close_image"), QSizeF(24 * s, 24 * s));

    auto* text = inputTextView.get();
    // The entry takes the shared chat style, which makes it grow with its text from 50 to 140
    // scaled points.
    applyChatInputStyle(text, placeholderText);
    // Read once: a configuration that arrives later applies to bars built after it.
    const std::int64_t limit = RemoteConfigManagerImpl::shared().limitConfigPublisher.value().chat;
    // setMaximumLength takes an int, so the 64-bit limit is clamped first. A negative limit
    // becomes 0, and 5000000000 becomes INT_MAX (2147483647).
    text->setMaximumLength(int(std::clamp<std::int64_t>(limit, 0, INT_MAX)));
    inputLineView->setBackgroundColor(AppColor::separator);

    openKeyboardButton->setBackgroundColor(AppColor::surface);
    openKeyboardButton->setClipsToBounds(true);
    // The collapsed bar shows this label in the placeholder colour instead of the real entry, so
    // it reads like an empty input.
    openKeyboardLabel->setText(placeholderText);
    openKeyboardLabel->setTextColor(AppColor::placeholder);
    openKeyboardLabel->setFont(appFont(15, FontWeight::regular));
    // The label lets taps fall through to openKeyboardButton under it.
    openKeyboardLabel->setUserInteractionEnabled(false);

    styleSymbolButton(plusButton, QStringLiteral("plus"), 18, ui::SymbolWeight::bold);
    // What the icon-only controls are called, for screen readers and for finding them by name.
    plusButton->setAccessibleName(QStringLiteral("Attach photo"));
    editCloseButton->setAccessibleName(QStringLiteral("Stop editing"));
    inputImageCloseButton->setAccessibleName(QStringLiteral("Remove photo"));

    actionFrame->setBackgroundColor(AppColor::separator);
    actionFrame->setCornerRadius(15 * s);
    actionFrame->setClipsToBounds(true);
    outputLabel->setText(QStringLiteral("Output"));
    outputLabel->setTextColor(AppColor::secondaryText);
    outputLabel->setFont(appFont(12, FontWeight::bold));
    textButton->configure(QStringLiteral("text.quote"), 18, QStringLiteral("Text"));
    imageButton->configure(QStringLiteral("photo.on.rectangle.angled"), 22, QStringLiteral("Image"));
}

void InputChatView::setupLayout() {
    const double s = designScale();
    ui::addSubview(this, frameView);
    ui::addSubview(frameView, editFrame);
    ui::addSubview(editFrame, editIcon);
    ui::addSubview(editFrame, editLabel);
    ui::addSubview(editFrame, editCloseButton);
    ui::addSubview(frameView, editLineView);
    ui::addSubview(frameView, inputImageView);
    ui::addSubview(inputImageView, inputImageCloseButton);
    ui::addSubview(frameView, inputTextView);
    ui::addSubview(frameView, inputLineView);
    ui::addSubview(frameView, plusButton);
    ui::addSubview(frameView, actionFrame);
    ui::addSubview(actionFrame, outputLabel);
    ui::addSubview(actionFrame, textButton);
    ui::addSubview(actionFrame, imageButton);
    ui::addSubview(frameView, sendButton);
    ui::addSubview(this, openKeyboardButton);
    ui::addSubview(openKeyboardButton, openKeyboardLabel);
    // The thumbnail is raised above the box's other children, so it and the close button on its
    // corner are drawn over the rows added after it.
    inputImageView->raise();

    // frameView: 16 from the bar's sides, 10 from its top and bottom
    ui::layout(frameView).horizontalEdges().equalTo(this).inset(16 * s);
    ui::layout(frameView).verticalEdges().equalTo(this).inset(10 * s);
    // edit banner: sides 10 inside the box; 8 below its top; 5 above its line; 30 high
    ui::layout(editFrame).horizontalEdges().equalTo(frameView).inset(10 * s);
    ui::layout(editFrame).top().equalTo(frameView).top().offset(8 * s);
    // Each row's bottom is tied to the next row's top: banner, edit line, thumbnail, text entry,
    // text line, Output row. The stored constants are the gaps and sizes that update sets to 0 to
    // take a row out of the chain.
    editFrameBottomConstraint = ui::layout(editFrame).bottom().equalTo(editLineView).top().offset(-5 * s);
    // The 30 here is the editing height. update sets it to 0 in the other modes.
    editFrameHeightConstraint = ui::layout(editFrame).height().equalTo(30 * s);
    ui::layout(editIcon).centerY().equalTo(editFrame);
    ui::layout(editIcon).leading().equalTo(editFrame).leading();
    ui::layout(editLabel).centerY().equalTo(editFrame);
    ui::layout(editLabel).leading().equalTo(editIcon).trailing().offset(5 * s);
    ui::layout(editCloseButton).centerY().equalTo(editFrame);
    ui::layout(editCloseButton).trailing().equalTo(editFrame).trailing();
    // edit line: sides 10 inside the box; 5 above the thumbnail; 1 high
    ui::layout(editLineView).horizontalEdges().equalTo(frameView).inset(10 * s);
    editLineBottomConstraint = ui::layout(editLineView).bottom().equalTo(inputImageView).top().offset(-5 * s);
    editLineHeightConstraint = ui::layout(editLineView).height().equalTo(1 * s);
    // thumbnail: leading 10 inside the box; 5 above the text entry; 80 × 80
    ui::layout(inputImageView).leading().equalTo(frameView).inset(10 * s);
    inputImageBottomConstraint = ui::layout(inputImageView).bottom().equalTo(inputTextView).top().offset(-5 * s);
    // update sets this to 0 without a photo and back to 80 scaled points with one.
    inputImageSizeConstraint = ui::layout(inputImageView).size().equalTo(QSizeF(80 * s, 80 * s));
    ui::layout(inputImageCloseButton).top().trailing().equalTo(inputImageView);
    // The thumbnail clips to its bounds, so when update shrinks it to 0, this child button is cut
    // away with it.
    ui::layout(inputImageCloseButton).size().equalTo(QSizeF(24 * s, 24 * s));
    // text entry: sides 10 inside the box; 5 above its line; height 0 while collapsed
    ui::layout(inputTextView).horizontalEdges().equalTo(frameView).inset(10 * s);
    inputTextBottomConstraint = ui::layout(inputTextView).bottom().equalTo(inputLineView).top().offset(-5 * s);
    // This constraint starts active because the bar starts collapsed. update deactivates it in
    // typing and editing modes, so the entry's height comes from its content.
    heightTextViewConstraints = ui::layout(inputTextView).height().equalTo(0);
    // text line: sides 10 inside the box; 5 above the Output row; 1 high
    ui::layout(inputLineView).horizontalEdges().equalTo(frameView).inset(10 * s);
    inputLineBottomConstraint = ui::layout(inputLineView).bottom().equalTo(actionFrame).top().offset(-5 * s);
    inputLineHeightConstraint = ui::layout(inputLineView).height().equalTo(1 * s);
    // plus: leading 10 inside the box; centred while collapsed, else 11 above the bottom
    ui::layout(plusButton).leading().equalTo(frameView).inset(10 * s);
    bottomPlusButtonConstraints = ui::layout(plusButton).bottom().equalTo(frameView).bottom().offset(-11 * s);
    // The bar starts collapsed, where the centred place below holds. Leaving both vertical places
    // active would give the plus button two conflicting positions.
    bottomPlusButtonConstraints.deactivate();
    centerYPlusButtonConstraints = ui::layout(plusButton).centerY().equalTo(frameView);
    // Output row: centred; 8 above the box's bottom; 30 high; as wide as its content
    ui::layout(actionFrame).centerX().equalTo(frameView);
    // The Output row is anchored to the box's bottom, and the rest of the chain hangs above it, so
    // every row shrunk by update lowers the top of the box.
    ui::layout(actionFrame).bottom().equalTo(frameView).bottom().offset(-8 * s);
    ui::layout(actionFrame).height().equalTo(30 * s);
    ui::layout(outputLabel).leading().equalTo(actionFrame).inset(5 * s);
    ui::layout(outputLabel).centerY().equalTo(actionFrame);
    ui::layout(textButton).verticalEdges().equalTo(actionFrame);
    textButtonLeadingConstraint = ui::layout(textButton).leading().equalTo(outputLabel).trailing().offset(7.5);
    ui::layout(imageButton).verticalEdges().equalTo(actionFrame);
    imageButtonLeadingConstraint = ui::layout(imageButton).leading().equalTo(textButton).trailing().offset(3 * s);
    // The row's trailing edge follows the Image button, so the row is exactly as wide as the label
    // plus both buttons. The toggle updates change these three constants to resize it.
    imageButtonTrailingConstraint = ui::layout(imageButton).trailing().equalTo(actionFrame).trailing();
    // send: trailing 10 inside the box; 8 above its bottom; its own 30 × 30
    ui::layout(sendButton).trailing().equalTo(frameView).trailing().offset(-10 * s);
    ui::layout(sendButton).bottom().equalTo(frameView).bottom().offset(-8 * s);
    // open-keyboard placeholder, on the bar: from 56 to 70 inside its sides; centred; 30 high
    ui::layout(openKeyboardButton).leading().equalTo(this).leading().offset(56 * s);
    ui::layout(openKeyboardButton).trailing().equalTo(this).trailing().offset(-70 * s);
    ui::layout(openKeyboardButton).centerY().equalTo(this);
    ui::layout(openKeyboardButton).height().equalTo(30 * s);
    ui::layout(openKeyboardLabel).leading().equalTo(openKeyboardButton).leading();
    ui::layout(openKeyboardLabel).centerY().equalTo(openKeyboardButton);
}

// The closure is read from the member when the tap arrives, not when it is bound, so owners can
// assign or replace their closures after construction. An empty closure is skipped. Each
// subscription lives in disposeBag.
void InputChatView::bindTap(ui::Button* button, std::function<void()> InputChatView::*action,
                            std::function<void()> after) {
    ui::throttledTap(button)
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this, action, after](Unit) {
            if (const auto& closure = this->*action) closure();
            // after runs even when the owner left the closure empty, so a toggle half still
            // restyles itself.
            if (after) after();
        }))
        .disposedBy(disposeBag);
}

void InputChatView::setupRx() {
    bindTap(openKeyboardButton, &InputChatView::openKeyboardAction);
    bindTap(inputImageCloseButton, &InputChatView::closeImageAction);
    // The owner's closure runs first, then the tapped half becomes selected.
    bindTap(textButton->button, &InputChatView::textAction, [this] { selectOutput(true); });
    bindTap(imageButton->button, &InputChatView::imageAction, [this] { selectOutput(false); });
    bindTap(plusButton, &InputChatView::plusAction);
    bindTap(sendButton, &InputChatView::sendAction);
    bindTap(editCloseButton, &InputChatView::closeEditAction);
}

// At scale 1, Text gives a text leading of 7.5, an image leading of 5 and an image trailing of -5.
// Image gives 3, 3 and 0.
void InputChatView::selectOutput(bool isTextMode) {
    textButton->setSelectedState(isTextMode);
    imageButton->setSelectedState(!isTextMode);
    textButtonToggleConstraints(isTextMode);
    imageButtonToggleConstraints(isTextMode);
}

// Example at scale 1, typing with a photo: the banner and edit line add 0, the thumbnail adds 80
// plus a 5 gap, the entry's height is free, and the text line adds 1 with 5 above and below it.
void InputChatView::update(ChatInputMode mode, const std::optional<QImage>& image) {
    const double s = designScale();
    const bool collapsed = mode == ChatInputMode::collapsed;
    const bool editing = mode == ChatInputMode::editing;
    // The placeholder covers the bar only while collapsed. In the other modes the real entry
    // shows.
    openKeyboardButton->setVisible(collapsed);
    // Switch off before switching on, so the two plus-button places never hold at once.
    if (collapsed) {
        bottomPlusButtonConstraints.deactivate();
        heightTextViewConstraints.activate();
        centerYPlusButtonConstraints.activate();
    } else {
        heightTextViewConstraints.deactivate();
        centerYPlusButtonConstraints.deactivate();
        bottomPlusButtonConstraints.activate();
    }
    // The banner and its line take no space outside editing (they clip, so nothing shows).
    editFrameBottomConstraint.setConstant(editing ? -5 * s : 0);
    editFrameHeightConstraint.setConstant(editing ? 30 * s : 0);
    editLineBottomConstraint.setConstant(editing ? -5 * s : 0);
    editLineHeightConstraint.setConstant(editing ? 1 * s : 0);
    // The text entry and its line collapse to nothing in mode 1.
    inputTextBottomConstraint.setConstant(collapsed ? 0 : -5 * s);
    inputLineBottomConstraint.setConstant(collapsed ? 0 : -5 * s);
    inputLineHeightConstraint.setConstant(collapsed ? 0 : 1 * s);
    // The gap under the thumbnail belongs to the thumbnail: 5 with a photo, none without.
    if (image && !image->isNull()) {
        inputImageView->setImage(*image);
        inputImageSizeConstraint.setConstant(80 * s);
        inputImageBottomConstraint.setConstant(-5 * s);
    } else {
        inputImageView->clear();
        inputImageSizeConstraint.setConstant(0);
        inputImageBottomConstraint.setConstant(0);
    }
}

void InputChatView::textButtonToggleConstraints(bool isTextMode) {
    // When Text is selected, Text starts 7.5 unscaled points after the label. Otherwise it starts
    // 3 scaled points after.
    textButtonLeadingConstraint.setConstant(isTextMode ? 7.5 : 3 * designScale());
}

void InputChatView::imageButtonToggleConstraints(bool isTextMode) {
    const double s = designScale();
    imageButtonLeadingConstraint.setConstant(isTextMode ? 5 * s : 3 * s);
    // With Text selected, Image sits 5 in from the row's trailing edge, which widens the row by 5.
    // Otherwise it is flush with the edge.
    imageButtonTrailingConstraint.setConstant(isTextMode ? -5 * s : 0);
}

int InputChatView::fittingHeight(int width) const {
    // Asks the layout engine for the size that fits the given width. The helper takes a non-const
    // view, which is why the const_cast is there.
    return ui::layoutFittingSize(const_cast<InputChatView*>(this), width).height();
}
