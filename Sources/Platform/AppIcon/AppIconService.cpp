/*
 * Keeps the declared icon paths and the chosen alternate, and pushes the resulting icon to the
 * application and every top-level window whenever either changes.
 */
#include "AppIconService.h"

#include "Dispatch/Schedulers.h"

#include <QApplication>
#include <QWidget>

AppIconService& AppIconService::shared() {
    static AppIconService service;
    return service;
}

void AppIconService::declareIcons(const QString& primaryImagePath, std::map<QString, QString> alternateImagePaths) {
    primaryPath = primaryImagePath;
    alternates = std::move(alternateImagePaths);
    current.reset();
    apply();
}

QIcon AppIconService::currentIcon() const {
    // current only ever holds a declared name, since declareIcons clears it and switching checks
    // it, so at() finds it; an empty path gives an empty icon.
    const QString path = current ? alternates.at(*current) : primaryPath;
    return path.isEmpty() ? QIcon() : QIcon(path);
}

void AppIconService::setAlternateIconName(const std::optional<QString>& name, Completion completion) {
    std::optional<Error> error;
    // A scripted failure takes precedence over the name check. On any error current stays
    // unchanged, and the completion still runs later through dispatchMain.
    if (scriptedFailure) error = scriptedFailure;
    else if (name && !alternates.count(*name)) error = Error{"AppIcon", 2, "The icon is not one the app declares."};
    if (!error) {
        current = name;
        apply();
    }
    dispatchMain([error, completion = std::move(completion)] {
        if (completion) completion(error);
    });
}

void AppIconService::apply() {
    const QIcon icon = currentIcon();
    // Without a QApplication, as in a console test, the state changes but no window is touched.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QApplication::setWindowIcon(icon);
    for (QWidget* window : QApplication::topLevelWidgets()) window->setWindowIcon(icon);
}
