#pragma once

#include "AnimButton.h"
#include "IconTitleButton.h"
#include "Reactive/Rx.h"
#include "ChatInputMode.h"
#include "SendInputButton.h"
#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/TextView.h"
#include "Widgets/View.h"

#include <QImage>

#include <functional>
#include <optional>

// The chat input bar: a rounded box in which the user types or dictates, attaches a photo,
// picks a text or picture answer and sends. It keeps no mode of its own: the owning screen
// keeps the input mode (ChatInputMode), the send state (SendButtonState), the output choice and
// the attached photo, shows them through update, sendButton->setState and the toggle updates,
// and hears every tap through the seven action closures (each tap throttled to 300 ms).
//
// Owners also work on inputTextView (delegate veto, text, focus), sendButton (state, enabled),
// textButton/imageButton (selected state) and plusButton (the photo-source popover's anchor).
class InputChatView : public ui::View {
    Q_OBJECT
public:
    explicit InputChatView(QWidget* parent = nullptr);

    ui::Lazy<ui::View> frameView{this};
    ui::Lazy<ui::View> editFrame{this};
    ui::Lazy<ui::ImageView> editIcon{this};
    ui::Lazy<ui::Label> editLabel{this};
    ui::Lazy<IconTitleButton> editCloseButton{this};
    ui::Lazy<ui::View> editLineView{this};
    ui::Lazy<ui::ImageView> inputImageView{this};
    ui::Lazy<ui::Button> inputImageCloseButton{this};
    ui::Lazy<ui::TextView> inputTextView{this};
    ui::Lazy<ui::View> inputLineView{this};
    ui::Lazy<ui::Button> openKeyboardButton{this};
    ui::Lazy<ui::Label> openKeyboardLabel{this};
    ui::Lazy<ui::Button> plusButton{this};
    ui::Lazy<ui::View> actionFrame{this};
    ui::Lazy<ui::Label> outputLabel{this};
    ui::Lazy<AnimButton> textButton{this};
    ui::Lazy<AnimButton> imageButton{this};
    ui::Lazy<SendInputButton> sendButton{this};

    ui::LayoutConstraint heightTextViewConstraints;     // text entry height 0, while collapsed
    ui::LayoutConstraint centerYPlusButtonConstraints;  // plus centred in the box, while collapsed
    ui::LayoutConstraint bottomPlusButtonConstraints;   // plus 11 above the box's bottom, otherwise

    std::function<void()> openKeyboardAction;
    std::function<void()> closeImageAction;
    std::function<void()> textAction;
    std::function<void()> imageAction;
    std::function<void()> plusAction;
    std::function<void()> sendAction;
    std::function<void()> closeEditAction;

    // Shows the parts of a mode (ChatInputMode: 1 collapsed, 2 typing, 3 editing) and the
    // attached photo's thumbnail (none: the thumbnail is cleared and takes no space).
    void update(ChatInputMode mode, const std::optional<QImage>& image);
    // Place the toggle halves for the output mode (true: Text selected).
    void textButtonToggleConstraints(bool isTextMode);
    void imageButtonToggleConstraints(bool isTextMode);

    // The bar's height at a width, for an owner that places it by hand rather than by constraints.
    int fittingHeight(int width) const;

private:
    void setupViews();
    void setupLayout();
    void setupRx();
    void bindTap(ui::Button* button, std::function<void()> InputChatView::*action, std::function<void()> after = {});
    void selectOutput(bool isTextMode);

    ui::LayoutConstraint editFrameBottomConstraint;
    ui::LayoutConstraint editFrameHeightConstraint;
    ui::LayoutConstraint editLineBottomConstraint;
    ui::LayoutConstraint editLineHeightConstraint;
    ui::LayoutConstraint inputImageSizeConstraint;
    ui::LayoutConstraint inputImageBottomConstraint;
    ui::LayoutConstraint inputTextBottomConstraint;
    ui::LayoutConstraint inputLineBottomConstraint;
    ui::LayoutConstraint inputLineHeightConstraint;
    ui::LayoutConstraint textButtonLeadingConstraint;
    ui::LayoutConstraint imageButtonLeadingConstraint;
    ui::LayoutConstraint imageButtonTrailingConstraint;
    rx::DisposeBag disposeBag;
};
