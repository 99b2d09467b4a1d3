#pragma once

#include "StoreProduct.h"

#include "Foundation/Result.h"

#include <QObject>

#include <functional>
#include <optional>

// The stand-in store that product sheets load from: the items listed in
// ":/Store/products.json", each found by its identifier. An identifier that is not all digits
// is refused before any look-up, so it never becomes part of an address. Tests script the
// answers instead.
class StoreCatalogue {
public:
    using Completion = std::function<void(const Result<StoreProduct>&)>;
    using Script = std::function<Result<StoreProduct>(const QString& identifier)>;

    // Looks the item up and answers on the main queue, while `context` exists.
    static void load(const QString& identifier, QObject* context, Completion completion);
    // Answers from the catalogue file (or the script) at once.
    static Result<StoreProduct> lookUp(const QString& identifier);
    static bool isValidIdentifier(const QString& identifier);
    // The item's page: the catalogue's page address followed by the identifier; none for an
    // identifier that is not all digits.
    static std::optional<QUrl> pageUrl(const QString& identifier);

    // Replaces the catalogue's answers (none: the catalogue file again).
    static void setScript(Script script);
};
