#include "Toast.h"

#include "Dispatch/Schedulers.h"
#include "Label.h"

#include <QPointer>

namespace ui {

QWidget* Toast::show(QWidget* view, const QString& message, double seconds) {
    if (!view) return nullptr;
    auto* pill = new View(view);
    pill->setObjectName(QStringLiteral("ui.toast"));
    pill->setBackgroundColor(QColor(0, 0, 0, 205));
    pill->setCornerRadius(12);
    pill->setUserInteractionEnabled(false);
    auto* label = new Label(pill);
    label->setText(message);
    label->setTextColor(Qt::white);
    QFont font = label->font();
    font.setPixelSize(15);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);
    const int maxWidth = std::max(120, view->width() - 80);
    const QSize natural = label->sizeHint();
    const int textWidth = std::min(natural.width(), maxWidth - 32);
    const int textHeight = label->heightForWidth(textWidth);
    label->setGeometry(16, 10, textWidth, textHeight);
    pill->resize(textWidth + 32, textHeight + 20);
    pill->move((view->width() - pill->width()) / 2, (view->height() - pill->height()) / 2);
    pill->show();
    pill->raise();
    QPointer<QWidget> guard(pill);
    Schedulers::main()->scheduleAfter(seconds, [guard] {
        if (guard) guard->deleteLater();
    });
    return pill;
}

}  // namespace ui
