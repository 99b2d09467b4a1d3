/*
 * Builds the pending-reply row, with a background holding a rounded frame that holds the photo
 * symbol and a running indicator. The constructor must call setupViews before setupLayout, because
 * the indicator is created in the first and placed in the second. applyOutputMode changes only the
 * two stored constraints to switch between text and picture, and the height comes from fitting the
 * layout to the given width.
 */
#include "ChatAnimCell.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/DesignScale.h"


ChatAnimCell::ChatAnimCell(QWidget* parent) : BaseTableViewCell(parent) {
    setupViews();
    setupLayout();
}

void ChatAnimCell::setupViews() {
    const double s = designScale();
    animFrame->setCornerRadius(15 * s);
    animFrame->setClipsToBounds(true);
    animFrame->setBackgroundColor(AppColor::surface);
    imageIcon->setSymbol(QStringLiteral("photo"), 20, ui::SymbolWeight::regular);
    imageIcon->setTintColor(AppColor::secondaryText);
    imageIcon->setContentMode(ui::ContentMode::aspectFit);
    // Created with the cell as parent; setupLayout then moves it into animFrame.
    loadingView = new ui::ActivityIndicator(ui::ActivityIndicatorType::risingDots, this);
    loadingView->setColor(AppColor::secondaryText);
    loadingView->setAccessibleName(QStringLiteral("Waiting for the reply"));
}

void ChatAnimCell::setupLayout() {
    const double s = designScale();
    ui::addSubview(this, bgFrame);
    ui::addSubview(bgFrame, animFrame);
    ui::addSubview(animFrame, imageIcon);
    ui::addSubview(animFrame, loadingView);

    // bgFrame: leading and trailing inset 16; top inset 10; bottom on the row's; height 36
    ui::layout(bgFrame).horizontalEdges().equalTo(this).inset(16 * s);
    ui::layout(bgFrame).top().equalTo(this).inset(10 * s);
    ui::layout(bgFrame).bottom().equalTo(this).bottom();
    ui::layout(bgFrame).height().equalTo(36 * s);
    // animFrame: leading, top, bottom and height of bgFrame; width from its content
    ui::layout(animFrame).leading().top().bottom().height().equalTo(bgFrame);
    // imageIcon: leading inset 8; centred vertically; width 29
    ui::layout(imageIcon).leading().equalTo(animFrame).inset(8 * s);
    ui::layout(imageIcon).centerY().equalTo(animFrame);
    imageIconWidthConstraint = ui::layout(imageIcon).width().equalTo(29 * s);
    // loadingView: 1 before imageIcon's trailing edge; centred; trailing −5; 53 × 28
    loadingViewLeadingConstraint = ui::layout(loadingView).leading().equalTo(imageIcon).trailing().offset(-1 * s);
    ui::layout(loadingView).centerY().equalTo(animFrame);
    ui::layout(loadingView).trailing().equalTo(animFrame).trailing().offset(-5 * s);
    ui::layout(loadingView).size().equalTo(QSizeF(53 * s, 28 * s));
}

void ChatAnimCell::applyOutputMode(bool isTextMode) {
    const double s = designScale();
    // At scale 1, a picture request makes animFrame 8 + 29 − 1 + 53 + 5 = 94 points wide. A text
    // request makes it 8 + 0 + 0 + 53 + 5 = 66 points.
    imageIconWidthConstraint.setConstant(isTextMode ? 0 : 29 * s);
    loadingViewLeadingConstraint.setConstant(isTextMode ? 0 : -1 * s);
}

int ChatAnimCell::heightForWidth(int width) const {
    // The layout call takes a non-const widget, hence the cast; at scale 1 the fixed constraints
    // give 10 above plus a 36-point pill.
    return ui::layoutFittingSize(const_cast<ChatAnimCell*>(this), width).height();
}
