/*
 * Maps each popup kind to a raw string and to a message, works out the app's name and version from
 * Qt's application metadata, and judges the screen's shape. rawValue and
 * notificationPopupTypeFromRawValue are inverses over the six kinds. appName and appVersion keep
 * their first result in function-local statics, so metadata set after the first call is never
 * seen. isTallScreen reads the shared screen size on every call, and tallScreenPublisher repeats
 * that check on each size change.
 */
#include "NotificationPopupType.h"

#include "Widgets/Screen.h"

#include <QCoreApplication>
#include <QGuiApplication>

std::string rawValue(NotificationPopupType type) {
    switch (type) {
    case NotificationPopupType::back: return "back";
    // The enumerator carries an underscore because delete is a keyword, but its raw value does
    // not.
    case NotificationPopupType::delete_: return "delete";
    case NotificationPopupType::discard: return "discard";
    case NotificationPopupType::validate: return "validate";
    case NotificationPopupType::apiError: return "apiError";
    case NotificationPopupType::changeModel: return "changeModel";
    }
    // Reached only for a value outside the six enumerators, and gives an empty string.
    return {};
}

std::optional<NotificationPopupType> notificationPopupTypeFromRawValue(const std::string& text) {
    // A linear search that needs an exact, case-sensitive match. For example, "delete" gives
    // delete_, while "delete_" or "Delete" gives nullopt.
    for (auto type : {NotificationPopupType::back, NotificationPopupType::delete_, NotificationPopupType::discard,
                      NotificationPopupType::validate, NotificationPopupType::apiError,
                      NotificationPopupType::changeModel})
        if (rawValue(type) == text) return type;
    return std::nullopt;
}

QString notificationMessage(NotificationPopupType type) {
    switch (type) {
    case NotificationPopupType::back: return QStringLiteral("Do you want to exit without saving?");
    case NotificationPopupType::delete_: return QStringLiteral("Do you really want to delete this?");
    case NotificationPopupType::discard:
        return QStringLiteral("This action can't be undone. Do you want to discard all changes?");
    case NotificationPopupType::validate: return QStringLiteral("Please fill all required information.");
    case NotificationPopupType::apiError: return QStringLiteral("Something went wrong.\nPlease try again!");
    case NotificationPopupType::changeModel:
        return QStringLiteral("Changing the model will open a new conversation. You can find this conversation later "
                              "in the Chat tab.\nDo you want to change the model?");
    }
    return {};
}

std::string resolveAppName(const std::string& displayName, const std::string& name) {
    // For example, ("", "Chat") gives "Chat", and ("", "") falls through to "OXU".
    if (!displayName.empty()) return displayName;
    if (!name.empty()) return name;
    return "OXU";
}

std::string resolveAppVersion(const std::string& version) { return version.empty() ? "Unknown Version" : version; }

const std::string& appName() {
    // Qt's display name falls back to the plain name by itself, so read the plain name apart.
    static const std::string value = [] {
        const QString name = QCoreApplication::applicationName();
        // applicationDisplayName belongs to QGuiApplication, so a plain QCoreApplication, or none
        // at all, yields an empty display name.
        const QString display = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                    ? QGuiApplication::applicationDisplayName()
                                    : QString();
        // A display name equal to the plain name means Qt fell back, so it is passed as empty and
        // resolveAppName picks the plain name.
        return resolveAppName(display == name ? std::string() : display.toStdString(), name.toStdString());
    }();
    return value;
}

const std::string& appVersion() {
    static const std::string value = resolveAppVersion(QCoreApplication::applicationVersion().toStdString());
    return value;
}

// The threshold is 375/667 ≈ 0.5622. A 360×800 window gives 0.45, which is tall; 1280×800 is not.
// A height of 0 returns false before the division.
bool isTallScreenSize(double width, double height) { return height > 0 && width / height < 375.0 / 667.0; }

bool isTallScreen() {
    const QSizeF size = ui::Screen::shared().size();
    return isTallScreenSize(size.width(), size.height());
}

rx::Observable<bool> tallScreenPublisher() {
    // Every size change is mapped, but distinctUntilChanged only lets the result through when it
    // flips between true and false.
    return ui::Screen::shared()
        .sizeRelay()
        .asObservable()
        .map([](const QSizeF&) { return isTallScreen(); })
        .distinctUntilChanged();
}
