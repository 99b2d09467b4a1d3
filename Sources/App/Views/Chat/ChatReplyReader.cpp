/*
 * Turns a chat endpoint reply into the answer text or an Error. answer handles status 200 and
 * passes every other status to refusal, which asks serviceMessage for the server's own wording.
 */
#include "ChatReplyReader.h"

#include "Models/ResponseModel.h"

#include "Foundation/Log.h"

Result<std::string> ChatReplyReader::answer(const JsonResponse& response, const Error& defaultError) {
    if (!response.value.ok()) return response.value.error();
    // A missing status is unequal to 200, so it also goes to refusal, which then uses 401 as the
    // code.
    if (response.statusCode() != 200) return refusal(response, defaultError);
    const Json& value = response.value.value();
    // Only an object or an array can be written back as a JSON document; a bare fragment cannot.
    auto decoded = value.is_object() || value.is_array() ? decodeJson<ResponseModel>(value)
                                                         : Result<ResponseModel>(defaultError);
    if (!decoded.ok() || decoded.value().choices.empty()) {
        oxulog::line("========> Error format data");
        return defaultError;
    }
    return decoded.value().choices.front().message.content;
}

Error ChatReplyReader::refusal(const JsonResponse& response, const Error& defaultError) {
    if (!response.value.ok()) return response.value.error();
    const Json& value = response.value.value();
    // A string "detail" gives an error with an empty domain, so a 401 whose detail is not the
    // credentials text is not renewable in ChatRequestFlow.
    if (value.is_object() && value.contains("detail") && value["detail"].is_string()) {
        return Error{"", response.statusCode().value_or(401), value["detail"].get<std::string>()};
    }
    // Only the error-object shape can give a message here, since detail was handled above. For
    // example, 429 with {"error":{"message":"Slow down"}} gives Error{ServiceError, 429, "Slow
    // down"}.
    if (auto message = serviceMessage(value)) return Error{serviceErrorDomain, response.statusCode().value_or(401), *message};
    return defaultError;
}

std::optional<std::string> ChatReplyReader::serviceMessage(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    if (const auto detail = body.find("detail"); detail != body.end() && detail->is_string()) return detail->get<std::string>();
    const auto error = body.find("error");
    if (error == body.end() || !error->is_object()) return std::nullopt;
    const auto message = error->find("message");
    // An empty message counts as none, so the caller falls back to defaultError.
    if (message == error->end() || !message->is_string() || message->get<std::string>().empty()) return std::nullopt;
    return message->get<std::string>();
}
