#pragma once

#include "Reactive/Rx.h"

#include <QString>

#include <optional>
#include <string>

// The kinds of confirmation the popup asks; the raw value is the case name.
enum class NotificationPopupType { back, delete_, discard, validate, apiError, changeModel };

std::string rawValue(NotificationPopupType type);
std::optional<NotificationPopupType> notificationPopupTypeFromRawValue(const std::string& text);
// The popup's message for the kind.
QString notificationMessage(NotificationPopupType type);

// The app's display name and version from the application's metadata, each worked out once.
const std::string& appName();
const std::string& appVersion();
// The rules behind them: display name, else the plain name, else "OXU"; the version, else
// "Unknown Version". Empty counts as missing.
std::string resolveAppName(const std::string& displayName, const std::string& name);
std::string resolveAppVersion(const std::string& version);

// True when the screen is narrower than 375:667 (width / height below 0.5622…), from the main
// window's size now: a desktop window changes its shape, so the answer is never kept.
bool isTallScreen();
bool isTallScreenSize(double width, double height);
// isTallScreen() at once and again whenever a change of the window's size changes it.
rx::Observable<bool> tallScreenPublisher();
