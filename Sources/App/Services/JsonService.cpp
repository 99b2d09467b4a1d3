/*
 * Decodes the onboarding JSON and returns the pages of the first set named "onboarding_v1".
 * loadOnboarding reads the whole file and calls the completion synchronously, and only when pages
 * were found.
 */
#include "JsonService.h"

#include "Models/OnboardingVersion.h"

#include <QFile>

std::optional<std::vector<OnboardingItem>> JsonService::onboardingPages(std::string_view text) {
    try {
        // Any exception from parsing or decoding skips to the empty result below.
        const auto sets = strictjson::list<OnboardingVersion>(strictjson::parse(text), "onboarding");
        for (const auto& set : sets)
            if (set.version == "onboarding_v1") return set.data;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void JsonService::loadOnboarding(const OnboardingCompletion& completion, const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    if (auto pages = onboardingPages(std::string_view(bytes.constData(), std::size_t(bytes.size()))); pages && completion)
        completion(std::move(pages));
}
