/*
 * Finds the one replacement between two strings by trimming their common prefix and suffix, then
 * widening both so no surrogate pair is cut.
 */
#include "TextEditing.h"

namespace ui {

TextEdit diffText(const QString& before, const QString& after) {
    const int limit = int(std::min(before.size(), after.size()));
    int prefix = 0;
    while (prefix < limit && before[prefix] == after[prefix]) ++prefix;
    // The suffix is capped at limit - prefix so it never overlaps the prefix; e.g. "aa" to "aaa"
    // gives prefix 2, suffix 0, range {2, 0} and replacement "a".
    int suffix = 0;
    while (suffix < limit - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
    // Never split a surrogate pair: widen the range to whole code points.
    if (prefix > 0 && prefix < before.size() && before[prefix].isLowSurrogate()) --prefix;
    if (suffix > 0 && before.size() - suffix > 0 && before[before.size() - suffix].isLowSurrogate()) --suffix;
    TextEdit edit;
    edit.range = {prefix, int(before.size()) - prefix - suffix};
    edit.replacement = after.mid(prefix, after.size() - prefix - suffix);
    return edit;
}

}  // namespace ui
