/*
 * Keeps the app icon in step with the stored choice. It declares the icon images to the icon
 * service, applies the stored icon at start-up, and on a user's choice switches icons before it
 * stores the name. Stored and requested names are first narrowed to a declared one, so an unknown
 * name means the primary icon.
 */
#include "AppIconChoice.h"

#include "UserDefaultService.h"

#include "AppIcon/AppIconService.h"

#include <QString>

#include <algorithm>

namespace {
// Each name maps to a bundled SVG resource; for example, AppIcon_2 gives ":/Images/AppIcon_2.svg".
QString imagePath(const std::string& name) { return QStringLiteral(":/Images/%1.svg").arg(QString::fromStdString(name)); }

// The first name is the primary icon, which the icon service knows by no name.
std::optional<QString> serviceName(const std::string& declared) {
    // nullopt asks the icon service for the primary icon.
    if (declared == AppIconChoice::names().front()) return std::nullopt;
    return QString::fromStdString(declared);
}
}  // namespace

const std::vector<std::string>& AppIconChoice::names() {
    static const std::vector<std::string> list{"AppIcon_1", "AppIcon_2"};
    return list;
}

std::string AppIconChoice::declaredName(const std::string& stored) {
    const auto& list = names();
    // For example, "AppIcon_9" or "" gives "AppIcon_1".
    return std::find(list.begin(), list.end(), stored) != list.end() ? stored : list.front();
}

void AppIconChoice::declareAndApplyStored(UserDefaultService& userDefault) {
    const auto& list = names();
    std::map<QString, QString> alternates;
    // The alternates start after the first name, which is declared on its own as the primary
    // image.
    for (auto it = list.begin() + 1; it != list.end(); ++it) alternates.emplace(QString::fromStdString(*it), imagePath(*it));
    auto& service = AppIconService::shared();
    service.declareIcons(imagePath(list.front()), std::move(alternates));
    const std::string stored = declaredName(userDefault.iconAppPicked());
    // The primary icon is what the service shows with no alternate set, so it needs no switch at
    // start-up.
    if (stored != list.front()) service.setAlternateIconName(serviceName(stored));
}

void AppIconChoice::choose(const std::string& name, UserDefaultService& userDefault, Completion completion) {
    const std::string declared = declaredName(name);
    // userDefault is captured by reference, so it must outlive the switch until its callback runs.
    AppIconService::shared().setAlternateIconName(serviceName(declared), [&userDefault, declared, completion](const std::optional<Error>& error) {
        if (!error) userDefault.setIconAppPicked(declared);
        // The completion gets the outcome either way; an empty completion is skipped.
        if (completion) completion(error);
    });
}
