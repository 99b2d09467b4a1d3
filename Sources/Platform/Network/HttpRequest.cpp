/*
 * Finds headers by name and decides whether a request carries credentials, comparing header names
 * case-insensitively through QString. For example, "accept" matches "Accept".
 */
#include "HttpRequest.h"

#include <QString>

// The first header with a matching name wins, and an empty string is returned when none matches.
std::string HttpRequest::header(std::string_view name) const {
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const auto& [key, value] : headers) {
        if (QString::fromStdString(key).compare(wanted, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

// Any header outside the four listed names makes this true, so "Authorization" or "X-Api-Key"
// does. A request with no headers returns false.
bool HttpRequest::carriesCredentials() const {
    static const char* const plain[] = {"Content-Type", "Accept", "Accept-Language", "User-Agent"};
    for (const auto& [key, value] : headers) {
        const QString name = QString::fromStdString(key);
        bool isPlain = false;
        for (const char* p : plain) isPlain = isPlain || name.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
        if (!isPlain) return true;
    }
    return false;
}
