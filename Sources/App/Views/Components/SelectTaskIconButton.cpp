#include "SelectTaskIconButton.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Emoji/EmojiText.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QApplication>

namespace {
// "face with party horn and party hat", the button's own emoji until the screen sets another.
const QString partyFace = QString::fromUcs4(U"\U0001F973");

QFont iconFont(const QString& emoji) {
    QFont system = QApplication::font();
    system.setPixelSize(20);  // the system font at 20 fixed points
    return emojiFontFor(emoji, system);
}
}  // namespace

SelectTaskIconButton::SelectTaskIconButton(QWidget* parent) : ui::Button(parent) {
    setupViews();
    ui::addSubview(this, iconLabel);
    ui::addSubview(this, selectLabel);
    iconLabel->setUserInteractionEnabled(false);
    selectLabel->setUserInteractionEnabled(false);

    const double s = designScale();
    using ui::layout;
    // icon: leading 8, centred; "Select": 10 after the icon, trailing 8, centred
    layout(iconLabel).leading().equalTo(this).offset(8 * s);
    layout(iconLabel).centerY().equalTo(this);
    layout(selectLabel).leading().equalTo(iconLabel).trailing().offset(10 * s);
    layout(selectLabel).trailing().equalTo(this).offset(-8 * s);
    layout(selectLabel).centerY().equalTo(this);
}

void SelectTaskIconButton::setupViews() {
    setBackgroundColor(AppColor::surface);
    setCornerRadius(10 * designScale());
    setClipsToBounds(true);
    setIcon(partyFace);
    selectLabel->setText(QStringLiteral("Select"));
    selectLabel->setTextColor(AppColor::primaryText);
    selectLabel->setFont(appFont(16, FontWeight::bold));
}

void SelectTaskIconButton::setIcon(const QString& emoji) {
    iconLabel->setFont(iconFont(emoji));
    iconLabel->setText(emoji);
}
