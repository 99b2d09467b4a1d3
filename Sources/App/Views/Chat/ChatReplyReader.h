#pragma once

#include "Foundation/Error.h"
#include "Foundation/Result.h"
#include "Network/HttpResponse.h"

#include <optional>
#include <string>

// Reads a chat-completion reply the way every caller of the chat endpoint does: a transport or
// parse failure is that failure; status 200 gives the content of the first choice's message
// (an unreadable body or no choice prints "========> Error format data" and gives
// defaultError); any other status, or none, gives the server's message with the status as code
// (401 without a response), else defaultError. The server's message is its "detail" text or the
// "message" of the common {"error": {"message", "type", "code"}} shape.
class ChatReplyReader {
public:
    // Errors read from the {"error": {...}} shape carry this domain and the HTTP status as code.
    static constexpr const char* serviceErrorDomain = "ServiceError";

    static Result<std::string> answer(const JsonResponse& response, const Error& defaultError);
    // The refusal of a non-200 reply (or a reply without a response).
    static Error refusal(const JsonResponse& response, const Error& defaultError);
    // The message of an error body in either shape, or none.
    static std::optional<std::string> serviceMessage(const Json& body);
};
