#pragma once

namespace ui {
class ViewController;
}

// Dismisses what `presenting` presents, without animation, then makes `newRoot` the key
// window's root. Without a key window nothing changes.
void dismissAndReplaceRoot(ui::ViewController* presenting, ui::ViewController* newRoot);
