/*
 * Wraps text in double quotes, backslash-escaping quotes, backslashes and newlines; other
 * characters, tabs included, pass through unchanged.
 */
#include "ModelText.h"

namespace modeltext {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

}  // namespace modeltext
