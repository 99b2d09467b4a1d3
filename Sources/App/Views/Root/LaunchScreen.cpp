#include "LaunchScreen.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

LaunchScreen::LaunchScreen(QWidget* parent) : ui::View(parent) {
    setObjectName(QStringLiteral("launchScreen"));
    setBackgroundColor(AppColor::screenBackground);
    setupLaunchLook(this, bgImageView, writtenLabel, modelLabel);
}

void LaunchScreen::setupLaunchLook(ui::View* owner, ui::ImageView* background, ui::Label* written, ui::Label* model) {
    const double s = designScale();
    background->setImageNamed(QStringLiteral("LaunchImage"));
    background->setContentMode(ui::ContentMode::aspectFill);
    written->setText(QStringLiteral("From"));
    written->setTextColor(AppColor::primaryText);
    written->setFont(appFont(14, FontWeight::regular));
    model->setText(QStringLiteral("morvask"));
    model->setTextColor(AppColor::primaryText);
    model->setFont(appFont(20, FontWeight::bold));

    for (QWidget* view : std::initializer_list<QWidget*>{background, written, model}) ui::addSubview(owner, view);
    ui::layout(background).edges().equalTo(owner);
    ui::layout(model).centerX().equalTo(owner);
    // The bottom layout margin of a desktop window is its edge plus the standard 8 points.
    ui::layout(model).bottom().equalTo(owner).bottom().offset(-(8 + 10) * s);
    ui::layout(written).centerX().equalTo(owner);
    ui::layout(written).bottom().equalTo(model).top();
}
