#include "MainHeader.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"

MainHeader::MainHeader(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
}

void MainHeader::setupViews() {
    titleLabel->setTextColor(AppColor::titleText);
    titleLabel->setFont(appFont(18, FontWeight::bold));
    titleLabel->setAlignment(Qt::AlignCenter);
    backButton->setSymbol(QStringLiteral("chevron.left"), 20, ui::SymbolWeight::medium);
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
}

QSize MainHeader::sizeHint() const {
    const double s = designScale();
    return QSize(int(std::round(393 * s)), int(std::round((10 + 30 + 10 + 1) * s)));
}

void MainHeader::layoutSubviews() {
    const double s = designScale();
    const double w = width();
    // bottomLineView: leading, trailing, bottom; height 1
    bottomLineView->setGeometry(QRectF(0, height() - 1 * s, w, 1 * s).toRect());
    // backButton: leading 10, top 10, 10 above the line, 30 × 30
    backButton->setGeometry(QRectF(10 * s, 10 * s, 30 * s, 30 * s).toRect());
    // titleLabel: centred in the header
    const QSize title = titleLabel->sizeHint();
    titleLabel->setGeometry(QRectF((w - title.width()) / 2, (height() - title.height()) / 2, title.width(), title.height()).toRect());
    // actionButton: trailing 10, centred vertically, 30 × 30
    actionButton->setGeometry(QRectF(w - 10 * s - 30 * s, (height() - 30 * s) / 2, 30 * s, 30 * s).toRect());
}
