#include "HttpRequest.h"

#include <QString>

std::string HttpRequest::header(std::string_view name) const {
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const auto& [key, value] : headers) {
        if (QString::fromStdString(key).compare(wanted, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}
