#pragma once

// The largest designScale(): a phone's size and a little more.
inline constexpr double maximumDesignScale = 1.1;

// Every size in the view code is a design value for a 393-point-wide screen; multiply it by this
// (the main window's width / 393, up to maximumDesignScale). It follows the width only.
double designScale();
