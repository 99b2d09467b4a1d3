#include "Graphemes.h"

#include <unicode/ubrk.h>

#include <memory>

namespace ui::graphemes {

namespace {

// ICU's character break iterator follows Unicode's extended grapheme cluster rules in full
// (regional-indicator pairs, emoji ZWJ sequences, keycaps, tag sequences); Qt 6.4's own splitting
// breaks a flag that follows an emoji. One iterator per thread is pointed at each text in turn:
// opening one costs far more than walking a name.
struct IteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

UBreakIterator* characterBreaks(const QString& text) {
    thread_local const std::unique_ptr<UBreakIterator, IteratorCloser> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* opened = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        return std::unique_ptr<UBreakIterator, IteratorCloser>(U_SUCCESS(status) ? opened : nullptr);
    }();
    if (!iterator) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator.get(), reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    return U_SUCCESS(status) ? iterator.get() : nullptr;
}

// Without ICU's data every code point stands alone.
int nextCodePoint(const QString& text, int position) {
    if (position >= text.size()) return -1;
    const bool pair = text.at(position).isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate();
    return position + (pair ? 2 : 1);
}

int nextBoundary(UBreakIterator* breaks, const QString& text, int position) {
    if (!breaks) return nextCodePoint(text, position);
    const int32_t next = ubrk_next(breaks);
    return next == UBRK_DONE ? -1 : int(next);
}

}  // namespace

int count(const QString& text) {
    UBreakIterator* breaks = characterBreaks(text);
    int n = 0;
    for (int position = nextBoundary(breaks, text, 0); position != -1; position = nextBoundary(breaks, text, position)) ++n;
    return n;
}

QString prefix(const QString& text, int n) {
    if (n <= 0) return {};
    UBreakIterator* breaks = characterBreaks(text);
    int position = 0;
    for (int i = 0; i < n; ++i) {
        const int next = nextBoundary(breaks, text, position);
        if (next == -1) return text;
        position = next;
    }
    return text.left(position);
}

int boundaryAtOrBefore(const QString& text, int position) {
    if (position <= 0) return 0;
    if (position >= text.size()) return int(text.size());
    // Inside a surrogate pair: the code point starts one unit earlier (ICU would step back past it).
    if (text.at(position).isLowSurrogate() && text.at(position - 1).isHighSurrogate()) --position;
    UBreakIterator* breaks = characterBreaks(text);
    if (!breaks || ubrk_isBoundary(breaks, position)) return position;
    const int32_t previous = ubrk_preceding(breaks, position);
    return previous == UBRK_DONE ? 0 : int(previous);
}

}  // namespace ui::graphemes
