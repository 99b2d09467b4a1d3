#pragma once

#include <QString>

#include <functional>

namespace ui {

// The range of the old text that an edit replaces (UTF-16 offsets).
struct TextRange {
    int location = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};

// Asked before each change: the range replaced and its replacement. false vetoes the change.
using ShouldChangeText = std::function<bool(const QString& current, TextRange range, const QString& replacement)>;

// The smallest single replacement that turns before into after.
struct TextEdit {
    TextRange range;
    QString replacement;
};
TextEdit diffText(const QString& before, const QString& after);

}  // namespace ui
