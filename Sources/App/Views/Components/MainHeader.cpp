/*
 * Builds a top bar with a back button at the leading edge, a centred title, an action button at
 * the trailing edge and a 1-point line along the bottom. The header's height comes from the back
 * button's column: 10 above it, 30 for the button and 10 down to the line. sizeHint adds the same
 * numbers plus the line.
 */
#include "MainHeader.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

MainHeader::MainHeader(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
}

void MainHeader::setupViews() {
    titleLabel->setTextColor(AppColor::titleText);
    titleLabel->setFont(appFont(18, FontWeight::bold));
    titleLabel->setAlignment(Qt::AlignCenter);
    backButton->setSymbol(QStringLiteral("chevron.left"), 20, ui::SymbolWeight::medium);
    backButton->setAccessibleName(QStringLiteral("Back"));
    backButton->setTintColor(AppColor::primaryText);
    backButton->setCornerRadius(0);
    backButton->setBackgroundColor(Qt::transparent);
    bottomLineView->setBackgroundColor(AppColor::line);
}

void MainHeader::setupLayout() {
    ui::addSubview(this, backButton);
    ui::addSubview(this, titleLabel);
    ui::addSubview(this, actionButton);
    ui::addSubview(this, bottomLineView);

    const double s = designScale();
    using ui::layout;
    // titleLabel: centred in the header
    layout(titleLabel).center().equalTo(this);
    // backButton: leading 10, top 10, 10 above the line, 30 x 30
    layout(backButton).leading().top().equalTo(this).offset(10 * s);
    layout(backButton).bottom().equalTo(bottomLineView).top().offset(-10 * s);
    layout(backButton).size().equalTo(QSizeF(30 * s, 30 * s));
    // actionButton: centred vertically, trailing 10, 30 x 30
    layout(actionButton).centerY().equalTo(this);
    // The negative offset pulls the button in from the trailing edge.
    layout(actionButton).trailing().equalTo(this).offset(-10 * s);
    layout(actionButton).size().equalTo(QSizeF(30 * s, 30 * s));
    // bottomLineView: leading, trailing and bottom on the header; 1 high
    layout(bottomLineView).horizontalEdges().bottom().equalTo(this);
    layout(bottomLineView).height().equalTo(1 * s);
}

// At scale 1 this is 393 × 51. At scale 1.5, std::round turns 589.5 × 76.5 into 590 × 77.
QSize MainHeader::sizeHint() const {
    const double s = designScale();
    return QSize(int(std::round(393 * s)), int(std::round((10 + 30 + 10 + 1) * s)));
}
