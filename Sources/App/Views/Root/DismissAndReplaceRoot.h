#pragma once

namespace nav {
class ViewController;
}

// Dismisses what `presenting` presents, without animation, then makes `newRoot` the key
// window's root. Without a key window nothing changes.
void dismissAndReplaceRoot(nav::ViewController* presenting, nav::ViewController* newRoot);
