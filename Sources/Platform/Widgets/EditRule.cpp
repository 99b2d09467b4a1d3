/*
 * Decides each edit by diffing the accepted text against the new one. It first refuses an
 * insertion that merges into the character ending where the last refusal left the caret, then asks
 * the owner's veto, then checks the character limit. A refusal records that caret position so the
 * next edit can be checked against it.
 */
#include "EditRule.h"

#include "Graphemes.h"

#include <algorithm>

namespace ui {

EditRule::Verdict EditRule::judge(const QString& accepted, const QString& now, bool askOwner) {
    const TextEdit edit = diffText(accepted, now);
    bool allowed = !continuesRefusedCharacter(edit, now);
    if (allowed && askOwner && shouldChange) allowed = shouldChange(accepted, edit.range, edit.replacement);
    if (allowed && maxCharacters > 0) allowed = graphemes::allowsChange(accepted, now, maxCharacters);
    if (allowed) {
        refusedAt = -1;
        return {};
    }
    // The caret returns to the end of the replaced range in the accepted text, clamped to its
    // size: inserting "x" at 3 into "abc" gives 3.
    refusedAt = std::min<int>(edit.range.location + edit.range.length, int(accepted.size()));
    return {false, refusedAt};
}

bool EditRule::continuesRefusedCharacter(const TextEdit& edit, const QString& now) const {
    return refusedAt >= 0 && edit.range.location == refusedAt && edit.range.length == 0 && !edit.replacement.isEmpty() &&
           graphemes::boundaryAtOrBefore(now, refusedAt) != refusedAt;
}

}  // namespace ui
