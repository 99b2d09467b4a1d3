/*
 * Builds a button tile that draws a plus symbol above a label, both centred horizontally. The
 * tile's height follows its content: 40 above, then the symbol, 15, the label and 40 below.
 */
#include "CreateButton.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

CreateButton::CreateButton(QWidget* parent) : ui::Button(parent) { setupViews(); }

void CreateButton::setupViews() {
    setClipsToBounds(true);
    addIcon->setSymbol(QStringLiteral("plus"), 40, ui::SymbolWeight::medium);
    addIcon->setTintColor(AppColor::placeholder);
    addIcon->setContentMode(ui::ContentMode::aspectFit);
    createLabel->setText(QStringLiteral("Create your tutor"));
    createLabel->setTextColor(AppColor::placeholder);
    createLabel->setFont(appFont(16, FontWeight::bold));
    // The symbol and label take no input, so a click anywhere on the tile reaches the button.
    addIcon->setUserInteractionEnabled(false);
    createLabel->setUserInteractionEnabled(false);
    ui::addSubview(this, addIcon);
    ui::addSubview(this, createLabel);

    const double s = designScale();
    using ui::layout;
    // icon: centred horizontally, top 40; label: centred, 15 under the icon, 40 above the bottom
    layout(addIcon).centerX().equalTo(this);
    layout(addIcon).top().equalTo(this).offset(40 * s);
    layout(createLabel).centerX().equalTo(this);
    layout(createLabel).top().equalTo(addIcon).bottom().offset(15 * s);
    layout(createLabel).bottom().equalTo(this).offset(-40 * s);
}

