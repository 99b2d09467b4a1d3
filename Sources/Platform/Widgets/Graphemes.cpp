#include "Graphemes.h"

#include <QTextBoundaryFinder>

namespace ui::graphemes {

int count(const QString& text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() != -1) ++n;
    return n;
}

QString prefix(const QString& text, int n) {
    if (n <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int position = 0;
    for (int i = 0; i < n; ++i) {
        const int next = finder.toNextBoundary();
        if (next == -1) return text;
        position = next;
    }
    return text.left(position);
}

int boundaryAtOrBefore(const QString& text, int position) {
    if (position <= 0) return 0;
    if (position >= text.size()) return int(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    if (finder.isAtBoundary()) return position;
    const int previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : previous;
}

}  // namespace ui::graphemes
