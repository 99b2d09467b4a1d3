/*
 * Shortens long texts for log lines, cutting only at a UTF-8 character boundary.
 */
#include "LogText.h"

namespace oxulog {

std::string clipped(std::string_view text, std::size_t shown) {
    if (text.size() <= shown) return std::string(text);
    // Steps back while text[end] is a continuation byte (10xxxxxx), so the cut never splits a
    // character.
    std::size_t end = shown;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "… (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace oxulog
