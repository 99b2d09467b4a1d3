/*
 * Builds a rounded card with a picture band across the top and a name below it; setupViews styles
 * and adds both subviews, and setupLayout then constrains them.
 */
#include "SuggestTutorCell.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"

#include "Widgets/Layout/ConstraintLayout.h"

SuggestTutorCell::SuggestTutorCell(QWidget* parent) : BaseCollectionViewCell(parent) {
    setupViews();
    setupLayout();
}

void SuggestTutorCell::setupViews() {
    // The cell's own rounded clip rounds the picture's top corners.
    setBackgroundColor(AppColor::cellBackground);
    setCornerRadius(15 * designScale());
    setClipsToBounds(true);
    tutorThumb->setBackgroundColor(AppColor::cellBackground);
    // Aspect fill scales the picture to cover the whole 130-high band, and the clip cuts off
    // whatever overflows it.
    tutorThumb->setContentMode(ui::ContentMode::aspectFill);
    tutorThumb->setClipsToBounds(true);
    tutorName->setTextColor(AppColor::titleText);
    tutorName->setFont(appFont(14, FontWeight::bold));
    // Up to two lines, aligned top-left, so a short name starts right under the picture instead of
    // floating in the space below.
    tutorName->setNumberOfLines(2);
    tutorName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::addSubview(this, tutorThumb);
    ui::addSubview(this, tutorName);
}

void SuggestTutorCell::setupLayout() {
    const double s = designScale();
    // picture: along the top, 130 high
    ui::layout(tutorThumb).top().equalTo(this);
    ui::layout(tutorThumb).horizontalEdges().equalTo(this);
    ui::layout(tutorThumb).height().equalTo(130 * s);
    // name: 10 below the picture, 10 in at the sides
    ui::layout(tutorName).top().equalTo(tutorThumb).bottom().offset(10 * s);
    ui::layout(tutorName).horizontalEdges().equalTo(this).inset(10 * s);
}
