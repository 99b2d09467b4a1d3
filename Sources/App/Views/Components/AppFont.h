#pragma once

#include <QFont>
#include <QString>

#include <cstdint>

enum class FontWeight : std::uint8_t { regular = 0, medium, semiBold, bold, heavy, extraBold, italic };

// The face-name suffix of a weight ("Regular", "SemiBold", ...).
QString fontWeightSuffix(FontWeight weight);

// The app's font at a design size (scaled by designScale): the "Bookerly" face of the weight
// when it is installed, else the system fallback families at the same size and weight.
QFont appFont(int size, FontWeight weight);
// The pixel size appFont gives for a design size (design size × designScale).
double appFontPixelSize(int size);
