/*
 * Reads the house-ad creatives once from a bundled JSON array and keeps them for the rest of the
 * run. Entries without a headline are skipped, missing or non-string texts become empty, and an
 * accent that does not parse gets a fixed default colour. If no entry survives, a single built-in
 * creative is used instead.
 */
#include "AdCreative.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace {
std::vector<AdCreative> loadCreatives() {
    std::vector<AdCreative> creatives;
    QFile file(QStringLiteral(":/Ads/creatives.json"));
    if (file.open(QIODevice::ReadOnly)) {
        // Parsing with no callback and exceptions turned off turns malformed JSON into a discarded
        // value, which then fails the is_array check.
        const auto doc = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
        if (doc.is_array()) {
            for (const auto& item : doc) {
                if (!item.is_object()) continue;
                auto text = [&](const char* key) {
                    auto it = item.find(key);
                    return it != item.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
                };
                AdCreative creative{text("image"), text("headline"), text("body"), text("callToAction"),
                                    QColor(text("accent"))};
                if (creative.headline.isEmpty()) continue;
                if (!creative.accent.isValid()) creative.accent = QColor(0x3B, 0x6E, 0xE8);
                creatives.push_back(std::move(creative));
            }
        }
    }
    if (creatives.empty()) {
        creatives.push_back({QString(), QStringLiteral("Advertisement"), QString(), QStringLiteral("Learn more"),
                             QColor(0x3B, 0x6E, 0xE8)});
    }
    return creatives;
}
}  // namespace

const std::vector<AdCreative>& AdCreative::all() {
    // A static local is initialized once, on the first call, even when several first calls happen
    // at the same time.
    static const std::vector<AdCreative> creatives = loadCreatives();
    return creatives;
}
