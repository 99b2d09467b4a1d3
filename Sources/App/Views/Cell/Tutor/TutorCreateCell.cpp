/*
 * Draws the centred plus-and-words row that invites the user to create a tutor. Its icon and text
 * are fixed here, so nothing configures the cell later.
 */
#include "TutorCreateCell.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

TutorCreateCell::TutorCreateCell(QWidget* parent) : BaseTableViewCell(parent) {
    setupViews();
    setupLayout();
}

void TutorCreateCell::setupViews() {
    addIcon->setSymbol(QStringLiteral("plus"), 40, ui::SymbolWeight::medium);
    addIcon->setTintColor(AppColor::placeholder);
    addIcon->setContentMode(ui::ContentMode::aspectFit);

    createLabel->setText(QStringLiteral("Create your tutor"));
    createLabel->setTextColor(AppColor::placeholder);
    createLabel->setFont(appFont(16, FontWeight::bold));
}

void TutorCreateCell::setupLayout() {
    ui::addSubview(this, addIcon);
    ui::addSubview(this, createLabel);

    const double s = designScale();
    using ui::layout;
    // icon: centred across, 40 below the top
    layout(addIcon).centerX().equalTo(this);
    layout(addIcon).top().equalTo(this).top().offset(40 * s);
    // words: centred across, 15 below the icon, 40 above the bottom
    layout(createLabel).centerX().equalTo(this);
    layout(createLabel).top().equalTo(addIcon).bottom().offset(15 * s);
    // The icon's top offset and the words' bottom offset pin the content in both directions. The
    // row's height is therefore 40 + icon + 15 + label + 40, with all but the two content heights
    // scaled by s.
    layout(createLabel).bottom().equalTo(this).bottom().offset(-40 * s);
}
