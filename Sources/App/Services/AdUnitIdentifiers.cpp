/*
 * Reads each ad unit id from its environment variable and falls back to the built-in default when
 * the variable is unset.
 */
#include "AdUnitIdentifiers.h"

#include <QByteArray>
#include <QtGlobal>

namespace {
std::string setting(const char* name, const char* fallback) {
    const QByteArray value = qgetenv(name);
    // An empty value counts as unset, so OXU_AD_UNIT_APP_OPEN set to "" still gives the default.
    return value.isEmpty() ? std::string(fallback) : value.toStdString();
}
}  // namespace

std::string AdUnitIdentifiers::appOpen() { return setting("OXU_AD_UNIT_APP_OPEN", "oxu-test-app-open"); }
std::string AdUnitIdentifiers::interstitial() { return setting("OXU_AD_UNIT_INTERSTITIAL", "oxu-test-interstitial"); }
std::string AdUnitIdentifiers::interstitialFallback() {
    return setting("OXU_AD_UNIT_INTERSTITIAL_FALLBACK", "oxu-test-interstitial-fallback");
}
