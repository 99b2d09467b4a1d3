#pragma once

#include "Foundation/Error.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <map>
#include <optional>

// The application's icon: a primary icon and the alternate icons the app declares, each a
// picture resource. Switching sets the icon of the application and of every window; only a
// declared name (or none, for the primary icon) is accepted. A desktop keeps no choice between
// runs: the app applies its stored choice again at start-up.
class AppIconService {
public:
    using Completion = std::function<void(const std::optional<Error>& error)>;

    static AppIconService& shared();

    // The declaration: the primary icon's picture and the alternates by name. Shows the primary.
    void declareIcons(const QString& primaryImagePath, std::map<QString, QString> alternateImagePaths);
    bool supportsAlternateIcons() const { return !alternates.empty(); }
    // The alternate in use; none while the primary icon shows.
    std::optional<QString> alternateIconName() const { return current; }
    QIcon currentIcon() const;

    // Switches (none: back to the primary icon) and answers on the main queue: no error once
    // the icon shows, else why not, with the icon unchanged.
    void setAlternateIconName(const std::optional<QString>& name, Completion completion = {});

    // Tests: the next switches fail with this error (none: they work again).
    void setScriptedFailure(std::optional<Error> error) { scriptedFailure = std::move(error); }

private:
    AppIconService() = default;
    void apply();

    QString primaryPath;
    std::map<QString, QString> alternates;
    std::optional<QString> current;
    std::optional<Error> scriptedFailure;
};
