#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The one console logging function. Lines go to stderr as they are (the callers carry their own
// prefixes); tests may capture them.
namespace oxulog {

void line(std::string_view text);

// How a secret is shown in any printed line: "<set, N chars>" or "<empty>".
std::string redacted(std::string_view secret);

// Replaces the sink (nullptr restores stderr); returns the previous one.
using Sink = std::function<void(std::string_view)>;
Sink setSink(Sink sink);

}  // namespace oxulog
