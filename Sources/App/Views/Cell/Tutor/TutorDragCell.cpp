#include "TutorDragCell.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

TutorDragCell::TutorDragCell(QWidget* parent) : ui::TableViewCell(parent) {
    setupViews();
    setupLayout();
}

void TutorDragCell::setupViews() {
    frameView->setCornerRadius(15 * designScale());
    frameView->setClipsToBounds(true);
    frameView->setBackgroundColor(AppColor::surface);

    tutorIconLabel->setTextColor(AppColor::primaryText);
    tutorIconLabel->setFont(appFont(20, FontWeight::bold));
    tutorIconLabel->setAlignment(Qt::AlignCenter);

    tutorNameLabel->setTextColor(AppColor::primaryText);
    tutorNameLabel->setFont(appFont(14, FontWeight::bold));

    dragIcon->setSymbol(QStringLiteral("line.3.horizontal"), 18, ui::SymbolWeight::medium);
    dragIcon->setTintColor(AppColor::dragHandle);
    dragIcon->setContentMode(ui::ContentMode::aspectFit);
}

void TutorDragCell::setupLayout() {
    ui::addSubview(this, frameView);
    ui::addSubview(frameView, tutorIconLabel);
    ui::addSubview(frameView, tutorNameLabel);
    ui::addSubview(frameView, dragIcon);

    const double s = designScale();
    using ui::layout;
    // card: 8 above and below, 16 at the sides, 56 high
    layout(frameView).top().equalTo(this).top().offset(8 * s);
    layout(frameView).bottom().equalTo(this).bottom().offset(-8 * s);
    layout(frameView).leading().equalTo(this).leading().offset(16 * s);
    layout(frameView).trailing().equalTo(this).trailing().offset(-16 * s);
    layout(frameView).height().equalTo(56 * s);
    // icon: 8 in, centred, 40 x 40
    layout(tutorIconLabel).leading().equalTo(frameView).leading().offset(8 * s);
    layout(tutorIconLabel).centerY().equalTo(frameView);
    layout(tutorIconLabel).size().equalTo(QSizeF(40 * s, 40 * s));
    // name: 12 after the icon, centred, ending at most 8 before the handle
    layout(tutorNameLabel).leading().equalTo(tutorIconLabel).trailing().offset(12 * s);
    layout(tutorNameLabel).centerY().equalTo(frameView);
    layout(tutorNameLabel).trailing().lessThanOrEqualTo(dragIcon).leading().offset(-8 * s);
    // A name too long for the row gives way (and ends in "…"); the handle never does.
    ui::setContentCompressionResistancePriority(tutorNameLabel, Qt::Horizontal, ui::LayoutPriority::defaultLow);
    ui::setContentCompressionResistancePriority(dragIcon, Qt::Horizontal, ui::LayoutPriority::required);
    // handle: 8 in from the right, centred, its image's size
    layout(dragIcon).trailing().equalTo(frameView).trailing().offset(-8 * s);
    layout(dragIcon).centerY().equalTo(frameView);
}
