/*
 * Draws one row of the task list as a card inside the row. The constructor styles the emoji label,
 * the name and the handle symbol, then pins them inside frameView. setTaskIcon changes the emoji
 * and its font together, and heightForWidth reports the height those constraints produce.
 */
#include "TaskDragCell.h"

#include "Emoji/EmojiText.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

TaskDragCell::TaskDragCell(QWidget* parent) : BaseTableViewCell(parent) {
    setupViews();
    setupLayout();
}

void TaskDragCell::setupViews() {
    frameView->setBackgroundColor(AppColor::surface);
    frameView->setCornerRadius(15 * designScale());
    frameView->setClipsToBounds(true);
    taskIconLabel->setFont(appFont(20, FontWeight::bold));
    taskIconLabel->setTextColor(AppColor::primaryText);
    taskIconLabel->setAlignment(Qt::AlignCenter);
    taskNameLabel->setFont(appFont(14, FontWeight::bold));
    taskNameLabel->setTextColor(AppColor::primaryText);
    dragIcon->setSymbol(QStringLiteral("line.3.horizontal"), 18, ui::SymbolWeight::medium);
    dragIcon->setTintColor(AppColor::dragHandle);
    dragIcon->setContentMode(ui::ContentMode::aspectFit);
}

void TaskDragCell::setupLayout() {
    ui::addSubview(this, frameView);
    ui::addSubview(frameView, taskIconLabel);
    ui::addSubview(frameView, taskNameLabel);
    ui::addSubview(frameView, dragIcon);

    const double s = designScale();
    using ui::layout;
    // frameView: top and bottom inset 8, leading and trailing inset 16, 56 high (a 72-high row)
    layout(frameView).verticalEdges().equalTo(this).inset(8 * s);
    layout(frameView).horizontalEdges().equalTo(this).inset(16 * s);
    layout(frameView).height().equalTo(56 * s);
    // taskIconLabel: leading inset 8, centred, 40 × 40
    layout(taskIconLabel).leading().equalTo(frameView).inset(8 * s);
    layout(taskIconLabel).centerY().equalTo(frameView);
    layout(taskIconLabel).size().equalTo(QSizeF(40 * s, 40 * s));
    // taskNameLabel: 12 after the icon, centred, ending at most 8 before the handle
    layout(taskNameLabel).leading().equalTo(taskIconLabel).trailing().offset(12 * s);
    layout(taskNameLabel).centerY().equalTo(frameView);
    // Less-than-or-equal lets a short name end where its text ends, while a long one stops 8
    // before the handle.
    layout(taskNameLabel).trailing().lessThanOrEqualTo(dragIcon).leading().offset(-8 * s);
    // dragIcon: trailing inset 8, centred, the symbol's own size
    layout(dragIcon).trailing().equalTo(frameView).inset(8 * s);
    layout(dragIcon).centerY().equalTo(frameView);
}

void TaskDragCell::setTaskIcon(const QString& emoji) {
    // The font is chosen for this emoji on every call, with the usual 20 bold as the base, so a
    // reused cell does not keep the font picked for an earlier emoji.
    taskIconLabel->setFont(emojiFontFor(emoji, appFont(20, FontWeight::bold)));
    taskIconLabel->setText(emoji);
}

int TaskDragCell::heightForWidth(int width) const {
    // The height comes from solving the constraints at the given width: 56 * s for the card plus 8
    // * s above and below gives 72 * s for any width. The const_cast is needed because the fitting
    // call takes a non-const view.
    return ui::layoutFittingSize(const_cast<TaskDragCell*>(this), width).height();
}
