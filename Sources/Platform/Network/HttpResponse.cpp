/*
 * Reads a received response: looks up headers case-insensitively, parses the body as strict JSON,
 * and folds a transport Result into JsonResponse or DataResponse. Both failures and parse errors
 * use the HttpClient error domain and the cannotParseResponse code.
 */
#include "HttpResponse.h"

#include "HttpClient.h"

#include <QString>

std::string HttpResponse::header(std::string_view name) const {
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const auto& [key, value] : headers) {
        if (QString::fromStdString(key).compare(wanted, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

Result<Json> HttpResponse::json() const {
    // An empty body is null only for 204 and 205. For example, a 200 with an empty body becomes a
    // cannotParseResponse error.
    if (body.empty()) {
        if (statusCode == 204 || statusCode == 205) return Json(nullptr);
        return Error{HttpClient::errorDomain, HttpClient::cannotParseResponse,
                     "Response could not be serialized, input data was nil or zero length."};
    }
    // A parse exception is turned into an error value, so json() never throws to its callers.
    try {
        return strictjson::parse(body);
    } catch (const std::exception&) {
        return Error{HttpClient::errorDomain, HttpClient::cannotParseResponse,
                     "The data couldn't be read because it isn't in the correct format."};
    }
}

// A transport failure leaves response empty. Otherwise the response is kept even when its body
// fails to parse.
JsonResponse JsonResponse::from(const Result<HttpResponse>& result) {
    if (!result.ok()) return JsonResponse{std::nullopt, result.error()};
    return JsonResponse{result.value(), result.value().json()};
}

DataResponse DataResponse::from(const Result<HttpResponse>& result) {
    if (!result.ok()) return DataResponse{std::nullopt, result.error()};
    return DataResponse{result.value(), result.value().body};
}
