/*
 * Keeps the text plus a list of possibly overlapping runs at UTF-16 offsets. Runs are only
 * appended, never split or merged, and attributesAt walks them in order so later ones win.
 */
#include "AttributedString.h"

namespace ui {

AttributedString::AttributedString(QString text, TextAttributes attributes) : string(std::move(text)) {
    // Empty text gets no run.
    if (!string.isEmpty()) attributeRuns.push_back({0, int(string.size()), std::move(attributes)});
}

AttributedString& AttributedString::append(const QString& text, TextAttributes attributes) {
    if (text.isEmpty()) return *this;
    attributeRuns.push_back({int(string.size()), int(text.size()), std::move(attributes)});
    string += text;
    return *this;
}

AttributedString& AttributedString::append(const AttributedString& other) {
    const int base = int(string.size());
    string += other.string;
    // Each of the other string's runs is copied and shifted by the old length; appending "cd" to
    // "ab" moves a run at 0 to 2.
    for (AttributedRun run : other.attributeRuns) {
        run.start += base;
        attributeRuns.push_back(run);
    }
    return *this;
}

void AttributedString::addAttributes(int start, int length, const TextAttributes& attributes) {
    start = std::clamp(start, 0, int(string.size()));
    // Out-of-range input is clamped: start 10 on four characters becomes 4 with length 0, and no
    // run is added.
    length = std::clamp(length, 0, int(string.size()) - start);
    if (length > 0) attributeRuns.push_back({start, length, attributes});
}

TextAttributes AttributedString::attributesAt(int position) const {
    TextAttributes merged;
    for (const AttributedRun& run : attributeRuns) {
        if (position < run.start || position >= run.start + run.length) continue;
        if (run.attributes.font) merged.font = run.attributes.font;
        if (run.attributes.color) merged.color = run.attributes.color;
        if (run.attributes.kerning) merged.kerning = run.attributes.kerning;
        // Once any covering run sets underline, no later run can clear it.
        merged.underline = merged.underline || run.attributes.underline;
    }
    return merged;
}

}  // namespace ui
