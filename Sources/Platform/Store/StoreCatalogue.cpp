/*
 * Answers product lookups from a JSON catalogue bundled as a Qt resource, read once on first use
 * and kept in a function-local static. lookUp() checks the identifier, then either asks the
 * installed script or copies the catalogue entry and adds its page address. load() does the lookup
 * at once and posts the answer through dispatchMain.
 */
#include "StoreCatalogue.h"

#include "Dispatch/Schedulers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <map>

namespace {

constexpr int maximumIdentifierLength = 20;
constexpr qint64 maximumCatalogueBytes = 1 << 20;

struct Catalogue {
    QString pageAddress;
    std::map<QString, StoreProduct> products;
};

Catalogue readCatalogue() {
    Catalogue catalogue;
    QFile file(QStringLiteral(":/Store/products.json"));
    // A resource that is missing, unreadable or over 1 MiB leaves the catalogue empty, as
    // malformed JSON does, so every valid identifier then fails with code 2 unless a script is
    // set.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumCatalogueBytes) return catalogue;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    catalogue.pageAddress = root.value(QStringLiteral("pageAddress")).toString();
    for (const QJsonValue& value : root.value(QStringLiteral("products")).toArray()) {
        const QJsonObject item = value.toObject();
        StoreProduct product{
            .identifier = item.value(QStringLiteral("id")).toString(),
            .name = item.value(QStringLiteral("name")).toString(),
            .seller = item.value(QStringLiteral("seller")).toString(),
            .summary = item.value(QStringLiteral("summary")).toString(),
            .iconImage = item.value(QStringLiteral("icon")).toString(),
            .pageUrl = {},
        };
        // Entries without a valid identifier or a name are dropped; among duplicate identifiers,
        // emplace keeps the first.
        if (StoreCatalogue::isValidIdentifier(product.identifier) && !product.name.isEmpty())
            catalogue.products.emplace(product.identifier, std::move(product));
    }
    return catalogue;
}

const Catalogue& catalogue() {
    static const Catalogue value = readCatalogue();
    return value;
}

StoreCatalogue::Script& script() {
    static StoreCatalogue::Script value;
    return value;
}

Error storeError(int code, const char* message) { return Error{"Store", code, message}; }

}  // namespace

bool StoreCatalogue::isValidIdentifier(const QString& identifier) {
    // Only 1 to 20 ASCII digits pass: "12345" does, "12a" does not.
    if (identifier.isEmpty() || identifier.size() > maximumIdentifierLength) return false;
    for (QChar c : identifier)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

std::optional<QUrl> StoreCatalogue::pageUrl(const QString& identifier) {
    if (!isValidIdentifier(identifier)) return std::nullopt;
    const QUrl url(catalogue().pageAddress + identifier, QUrl::StrictMode);
    // Only an https address with a host is returned, whatever pageAddress holds.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
    return url;
}

Result<StoreProduct> StoreCatalogue::lookUp(const QString& identifier) {
    if (!isValidIdentifier(identifier)) return storeError(1, "The item identifier is not valid.");
    // A set script replaces the catalogue for every identifier that passed the check.
    if (script()) return script()(identifier);
    auto found = catalogue().products.find(identifier);
    if (found == catalogue().products.end()) return storeError(2, "The item could not be found.");
    StoreProduct product = found->second;
    product.pageUrl = pageUrl(identifier).value_or(QUrl());
    return product;
}

void StoreCatalogue::load(const QString& identifier, QObject* context, Completion completion) {
    Q_ASSERT(context);
    QPointer<QObject> guard(context);
    const Result<StoreProduct> answer = lookUp(identifier);
    dispatchMain([guard, answer, completion = std::move(completion)] {
        // The lookup already ran on the calling thread. The QPointer turns null once the context
        // is destroyed, and the completion is then dropped.
        if (guard && completion) completion(answer);
    });
}

void StoreCatalogue::setScript(Script value) { script() = std::move(value); }
