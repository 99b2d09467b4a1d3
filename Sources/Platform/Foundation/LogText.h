#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace oxulog {

// A text as a log line shows it: up to `shown` bytes, cut between whole UTF-8 characters, then
// "… (N bytes)" when it was longer. Outside data (a configured prompt, a reply) can be megabytes.
std::string clipped(std::string_view text, std::size_t shown = 2000);

}  // namespace oxulog
