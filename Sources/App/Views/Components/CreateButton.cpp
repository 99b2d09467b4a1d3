#include "CreateButton.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"

CreateButton::CreateButton(QWidget* parent) : ui::Button(parent) { setupViews(); }

void CreateButton::setupViews() {
    setClipsToBounds(true);
    addIcon->setSymbol(QStringLiteral("plus"), 40, ui::SymbolWeight::medium);
    addIcon->setTintColor(AppColor::placeholder);
    addIcon->setContentMode(ui::ContentMode::aspectFit);
    createLabel->setText(QStringLiteral("Create your tutor"));
    createLabel->setTextColor(AppColor::placeholder);
    createLabel->setFont(appFont(16, FontWeight::bold));
    addIcon->setUserInteractionEnabled(false);
    createLabel->setUserInteractionEnabled(false);
    ui::addSubview(this, addIcon);
    ui::addSubview(this, createLabel);
}

QSize CreateButton::sizeHint() const {
    const double s = designScale();
    // 40 above the icon, 15 between, 40 below the label
    return QSize(int(std::round(200 * s)), int(std::round(40 * s + 40 + 15 * s + createLabel->sizeHint().height() + 40 * s)));
}

void CreateButton::resizeEvent(QResizeEvent* event) {
    ui::Button::resizeEvent(event);
    const double s = designScale();
    addIcon->setGeometry(QRectF((width() - 40) / 2.0, 40 * s, 40, 40).toRect());
    const QSize label = createLabel->sizeHint();
    createLabel->setGeometry(QRectF((width() - label.width()) / 2.0, 40 * s + 40 + 15 * s, label.width(), label.height()).toRect());
}
