#pragma once

// What an ad load asks the network for. The app sends a plain request: nothing is set.
struct AdRequest {};
