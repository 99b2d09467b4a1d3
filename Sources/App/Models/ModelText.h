#pragma once

#include <string>
#include <vector>

// The pieces of a record's readable rendering: TypeName(field: value, ...), texts quoted,
// lists in brackets.
namespace modeltext {

std::string quoted(const std::string& text);
inline std::string boolean(bool value) { return value ? "true" : "false"; }

template <class T>
std::string list(const std::vector<T>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += items[i].debugDescription();
    }
    return out + "]";
}

}  // namespace modeltext
