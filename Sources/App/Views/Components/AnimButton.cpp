#include "AnimButton.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"

#include <QVariantAnimation>

AnimButton::AnimButton(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
}

void AnimButton::setupViews() {
    const double s = designScale();
    setClipsToBounds(true);
    setCornerRadius(15 * s);
    nameLabel->setFont(appFont(12, FontWeight::regular));
    iconImageView->setTintColor(AppColor::primaryText);
    iconImageView->setContentMode(ui::ContentMode::aspectFit);
    animation = new QVariantAnimation(this);
    animation->setDuration(300);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress = v.toDouble();
        shownWidth = fromWidth + (targetWidth() - fromWidth) * progress;
        updateGeometry();
        layoutSubviews();
    });
}

void AnimButton::setupLayout() {
    ui::addSubview(this, button);
    ui::addSubview(button, iconImageView);
    ui::addSubview(button, nameLabel);
    iconImageView->setUserInteractionEnabled(false);
    nameLabel->setUserInteractionEnabled(false);
}

void AnimButton::configure(const QString& symbolName, int width, const QString& title) {
    iconImageView->setSymbol(symbolName, 14, ui::SymbolWeight::medium);
    iconWidth = width;
    nameLabel->setText(title);
    shownWidth = targetWidth();
    updateGeometry();
    layoutSubviews();
}

double AnimButton::targetWidth() const {
    const double s = designScale();
    if (!selectedState) return 30 * s;
    // 8 + icon + 5 + title + 8
    return 8 * s + iconWidth * s + 5 * s + nameLabel->sizeHint().width() + 8 * s;
}

void AnimButton::setSelectedState(bool selected) {
    fromWidth = shownWidth;
    fromIconX = iconImageView->x();
    selectedState = selected;
    setBackgroundColor(selected ? AppColor::accent : AppColor::separator);
    const QColor content = selected ? AppColor::popupBackground : AppColor::secondaryText;
    iconImageView->setTintColor(content);
    nameLabel->setTextColor(content);
    nameLabel->setVisible(selected);
    progress = 0;
    animation->stop();
    animation->start();
}

QSize AnimButton::sizeHint() const { return QSize(int(std::round(shownWidth)), int(std::round(30 * designScale()))); }

void AnimButton::layoutSubviews() {
    const double s = designScale();
    if (parentWidget() && !parentWidget()->layout() && width() != int(std::round(shownWidth)))
        resize(int(std::round(shownWidth)), height() > 0 ? height() : int(30 * s));
    button->setGeometry(rect());
    const double iconH = 17 * s;
    const double iconW = iconWidth * s;
    // selected: icon leading 8, title 5 after it; unselected: icon centred
    const double targetX = selectedState ? 8 * s : (30 * s - iconW) / 2;
    const double x = fromIconX + (targetX - fromIconX) * progress;
    iconImageView->setGeometry(QRectF(progress >= 1 ? targetX : x, (height() - iconH) / 2, iconW, iconH).toRect());
    const QSize title = nameLabel->sizeHint();
    nameLabel->setGeometry(QRectF(iconImageView->geometry().right() + 1 + 5 * s, (height() - title.height()) / 2.0,
                                  title.width(), title.height()).toRect());
}
