#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <vector>

namespace ui {

// Character attributes of a run of text. Unset values fall back to the label's own.
struct TextAttributes {
    std::optional<QFont> font;
    std::optional<QColor> color;
    bool underline = false;
    std::optional<double> kerning;  // extra points after each character
};

struct AttributedRun {
    int start = 0;   // UTF-16 offsets into the text
    int length = 0;
    TextAttributes attributes;
};

// Plain text with attribute runs. The text is never parsed as markup.
class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(QString text, TextAttributes attributes = {});

    AttributedString& append(const QString& text, TextAttributes attributes = {});
    AttributedString& append(const AttributedString& other);
    // Sets the given attributes over a range; values already set elsewhere in the range stay.
    void addAttributes(int start, int length, const TextAttributes& attributes);

    const QString& text() const { return string; }
    const std::vector<AttributedRun>& runs() const { return attributeRuns; }
    int length() const { return int(string.size()); }
    bool isEmpty() const { return string.isEmpty(); }
    // The attributes in effect at a position (later runs override earlier ones).
    TextAttributes attributesAt(int position) const;

private:
    QString string;
    std::vector<AttributedRun> attributeRuns;
};

}  // namespace ui
