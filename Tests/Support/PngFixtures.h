#pragma once

#include "PngWriter.h"

#include <cstdint>
#include <string>

// A valid 1x1 PNG whose header claims width x height pixels (CRC fixed), to show that a
// decoder refuses absurd sizes instead of allocating them.
inline std::string pngClaimingSize(std::uint32_t width, std::uint32_t height) {
    std::string png = PngWriter::encode(1, 1, {0, 0, 0});
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    const std::uint32_t crc = PngWriter::crc32(reinterpret_cast<const std::uint8_t*>(png.data()) + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}
