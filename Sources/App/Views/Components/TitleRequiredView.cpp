#include "TitleRequiredView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

TitleRequiredView::TitleRequiredView(QWidget* parent) : ui::View(parent) { setupViews(); }

void TitleRequiredView::setupViews() {
    titleLabel->setTextColor(AppColor::primaryText);
    titleLabel->setFont(appFont(16, FontWeight::bold));
    requiredLabel->setText(QStringLiteral("(required)"));
    requiredLabel->setTextColor(AppColor::placeholder);
    requiredLabel->setFont(appFont(12, FontWeight::bold));
    ui::addSubview(this, titleLabel);
    ui::addSubview(this, requiredLabel);

    using ui::layout;
    // title: leading, top and bottom on the view; "(required)" 5 after it, centred, ending the
    // view (a widget shows nothing past its own width, so the view is as wide as its words)
    layout(titleLabel).leading().top().bottom().equalTo(this);
    layout(requiredLabel).leading().equalTo(titleLabel).trailing().offset(5 * designScale());
    layout(requiredLabel).centerY().equalTo(this);
    layout(requiredLabel).trailing().equalTo(this);
}

