#pragma once

#include "TextEditing.h"

namespace ui {

// What a text input does with each edit a person makes: the owner's veto, then the limit in
// characters. A change that would pass the limit is refused whole, and so are the code points
// typed straight after a refused change that would only extend the character before the caret
// (the rest of a refused keycap or family, an accent for a refused letter): an input method may
// send an emoji's parts one at a time. A limited text also keeps each of its characters within
// graphemes::maxCodePointsPerCharacter, so its size is bounded too.
class EditRule {
public:
    ShouldChangeText shouldChange;
    int maxCharacters = 0;  // 0: no limit

    struct Verdict {
        bool allowed = true;
        int caret = 0;  // where the caret goes back to when refused
    };
    // The person's edit that turned accepted into now. askOwner false: the owner's veto was
    // already asked about this change.
    Verdict judge(const QString& accepted, const QString& now, bool askOwner = true);
    // The text was set from code: a refused change before it says nothing about what comes next.
    void forgetRefusal() { refusedAt = -1; }

private:
    bool continuesRefusedCharacter(const TextEdit& edit, const QString& now) const;

    int refusedAt = -1;  // where the last refused change left the caret; -1 after an accepted one
};

}  // namespace ui
