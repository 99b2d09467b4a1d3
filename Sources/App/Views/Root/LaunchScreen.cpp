/*
 * Paints the launch picture's background by hand and places the maker's labels with the same
 * routine the root screen uses, so both screens look alike. paintEvent scales a fixed 393 × 852
 * design until it covers the view. setupLaunchLook styles and lays out the labels and, when one is
 * given, an image view.
 */
#include "LaunchScreen.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

LaunchScreen::LaunchScreen(QWidget* parent) : ui::View(parent) {
    setObjectName(QStringLiteral("launchScreen"));
    setupLaunchLook(this, nullptr, writtenLabel, modelLabel);
}

void LaunchScreen::paintEvent(QPaintEvent* event) {
    // The launch picture's few shapes drawn directly, filling the view as the picture would
    // (aspect fill): rendering the drawing itself costs the first frame several milliseconds.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Example: in a 786 × 852 view the design scales by 2 to 786 × 1704, the larger factor, so it
    // covers both sides and 426 points are cut off above and below.
    const QSizeF design(393, 852);
    QSizeF scaled = design;
    scaled.scale(size(), Qt::KeepAspectRatioByExpanding);
    painter.translate((width() - scaled.width()) / 2, (height() - scaled.height()) / 2);
    painter.scale(scaled.width() / design.width(), scaled.height() / design.height());

    // Drawn in design coordinates: the wash fills the whole design rectangle, then the glow and
    // the two discs go on top in this order.
    QLinearGradient wash(0, 0, 0, design.height());
    wash.setColorAt(0, QColor(0xFB, 0xF7, 0xEE));
    wash.setColorAt(1, QColor(0xF3, 0xE9, 0xD6));
    painter.fillRect(QRectF(QPointF(0, 0), design), wash);
    QRadialGradient glow(QPointF(196, 377), 230);
    glow.setColorAt(0, QColor(0xF6, 0xE2, 0xD6, 230));
    glow.setColorAt(1, QColor(0xF6, 0xE2, 0xD6, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(196, 400), 230, 230);
    painter.setBrush(QColor(0xF1, 0xE4, 0xCF, 153));
    painter.drawEllipse(QPointF(330, 120), 90, 90);
    painter.drawEllipse(QPointF(50, 760), 120, 120);
    ui::View::paintEvent(event);
}

void LaunchScreen::setupLaunchLook(ui::View* owner, ui::ImageView* background, ui::Label* written, ui::Label* model) {
    const double s = designScale();
    // A null background leaves the picture to the owner; LaunchScreen passes null because its
    // paintEvent draws it.
    if (background) {
        background->setImageNamed(QStringLiteral("LaunchImage"));
        background->setContentMode(ui::ContentMode::aspectFill);
    }
    written->setText(QStringLiteral("From"));
    written->setTextColor(AppColor::primaryText);
    written->setFont(appFont(14, FontWeight::regular));
    model->setText(QStringLiteral("morvask"));
    model->setTextColor(AppColor::primaryText);
    model->setFont(appFont(20, FontWeight::bold));

    if (background) {
        ui::addSubview(owner, background);
        ui::layout(background).edges().equalTo(owner);
    }
    ui::addSubview(owner, written);
    ui::addSubview(owner, model);
    ui::layout(model).centerX().equalTo(owner);
    // The bottom layout margin of a desktop window is its edge plus the standard 8 points.
    ui::layout(model).bottom().equalTo(owner).bottom().offset(-(8 + 10) * s);
    ui::layout(written).centerX().equalTo(owner);
    // The "From" line sits directly on top of the name label, both centred, so its place follows
    // the name's.
    ui::layout(written).bottom().equalTo(model).top();
}
