#include "Graphemes.h"

#include <QTextBoundaryFinder>

#include <unicode/ubrk.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ui::graphemes {

namespace {

thread_local bool icuRefused = false;

// ICU's character break iterator follows Unicode's extended grapheme cluster rules in full
// (regional-indicator pairs, emoji ZWJ sequences, keycaps, tag sequences); Qt 6.4's own splitting
// breaks a flag that follows an emoji. One iterator per thread is pointed at each text in turn:
// opening one costs far more than walking a name.
struct IteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

UBreakIterator* icuCharacterBreaks(const QString& text) {
    if (icuRefused) return nullptr;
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

// The character boundaries of one text, walked from its start: ICU's, or, when its iterator
// cannot be opened, Qt's own, which still keep flags, families and keycaps whole. The ICU
// iterator is the thread's only one: one walk at a time.
class Boundaries {
public:
    explicit Boundaries(const QString& text) : icu(icuCharacterBreaks(text)) {
        if (!icu) qt.emplace(QTextBoundaryFinder::Grapheme, text);
    }

    // The next boundary after the last one returned (the start at first), or -1 past the end.
    int next() {
        if (icu) {
            const int32_t next = ubrk_next(icu);
            return next == UBRK_DONE ? -1 : int(next);
        }
        const qsizetype next = qt->toNextBoundary();
        return next < 0 ? -1 : int(next);
    }

    // The boundary at or before position, which lies inside the text.
    int atOrBefore(int position) {
        if (icu) {
            if (ubrk_isBoundary(icu, position)) return position;
            const int32_t previous = ubrk_preceding(icu, position);
            return previous == UBRK_DONE ? 0 : int(previous);
        }
        qt->setPosition(position);
        if (qt->isAtBoundary()) return position;
        const qsizetype previous = qt->toPreviousBoundary();
        return previous < 0 ? 0 : int(previous);
    }

private:
    UBreakIterator* icu;
    std::optional<QTextBoundaryFinder> qt;
};

int codePoints(const QString& text, int from, int to) {
    int n = 0;
    for (int i = from; i < to; ++i)
        if (!(text.at(i).isLowSurrogate() && i > from && text.at(i - 1).isHighSurrogate())) ++n;
    return n;
}

// Whether text fits limit, and how many characters it holds up to the first that breaks it.
struct Measure {
    bool fits;
    std::int64_t characters;
};

Measure measure(const QString& text, std::int64_t limit) {
    Boundaries boundaries(text);
    std::int64_t n = 0;
    int position = 0;
    for (int next = boundaries.next(); next != -1; position = next, next = boundaries.next()) {
        if (++n > limit) return {false, n};
        if (next - position > maxCodePointsPerCharacter && codePoints(text, position, next) > maxCodePointsPerCharacter) return {false, n};
    }
    return {n <= limit, n};
}

}  // namespace

int count(const QString& text) {
    Boundaries boundaries(text);
    int n = 0;
    while (boundaries.next() != -1) ++n;
    return n;
}

QString prefix(const QString& text, int n) {
    if (n <= 0) return {};
    Boundaries boundaries(text);
    int position = 0;
    for (int i = 0; i < n; ++i) {
        const int next = boundaries.next();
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
    return Boundaries(text).atOrBefore(position);
}

bool fitsLimit(const QString& text, std::int64_t limit) { return measure(text, limit).fits; }

bool allowsChange(const QString& before, const QString& after, std::int64_t limit) {
    if (fitsLimit(after, limit)) return true;
    return after.size() <= before.size() && count(after) <= count(before);
}

QString fittingPrefix(const QString& text, int location, int length, const QString& replacement, std::int64_t limit) {
    const int start = std::clamp(location, 0, int(text.size()));
    const int removed = std::clamp(length, 0, int(text.size()) - start);
    const QString head = text.left(start);
    const QString tail = text.mid(start + removed);
    const Measure around = measure(head + tail, limit);
    if (!around.fits) return {};
    // The ends of the replacement's first characters, as many as could still fit, and none past
    // one too long to stand in a limited text.
    const std::int64_t room = limit - around.characters;
    std::vector<int> ends;
    Boundaries boundaries(replacement);
    int position = 0;
    for (int next = boundaries.next(); next != -1 && std::int64_t(ends.size()) < room; position = next, next = boundaries.next()) {
        if (codePoints(replacement, position, next) > maxCodePointsPerCharacter) break;
        ends.push_back(next);
    }
    // Characters may join across the seams (an accent at the start of the tail, the halves of a
    // flag): the count of the whole decides, which is at most a character or two off the estimate.
    for (auto n = ends.size(); n > 0; --n) {
        const QString part = replacement.left(ends[n - 1]);
        if (fitsLimit(head + part + tail, limit)) return part;
    }
    return {};
}

SplitWithoutIcu::SplitWithoutIcu() : previous(std::exchange(icuRefused, true)) {}
SplitWithoutIcu::~SplitWithoutIcu() { icuRefused = previous; }

}  // namespace ui::graphemes
