#pragma once

// Every size in the view code is a design value for a 393-point-wide screen; multiply it by this
// (the main window's width / 393). It follows the width only.
double designScale();
