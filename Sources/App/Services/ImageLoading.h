#pragma once

// Plugs the image cache into the views at start-up: image views load addresses through it, and
// the cache look-up (before a download) reads the pictures it keeps on disk.
class ImageLoading {
public:
    static void install();
};
