/*
 * Builds PNG files by hand: encode writes the signature, an IHDR chunk, one IDAT chunk holding the
 * filtered rows wrapped in an uncompressed zlib stream, and an empty IEND chunk, each framed by
 * chunk with its length and a CRC from crc32. modelPicture and pictureForPrompt paint RGB buffers
 * pixel by pixel from a hash of their string and pass them to encode, so equal strings give equal
 * bytes. The only state kept between calls is the CRC table, built once on first use.
 */
#include "PngWriter.h"

#include <algorithm>

#include <array>
#include <cmath>

namespace {

// Big-endian, most significant byte first, as PNG lengths, CRCs and dimensions and the zlib
// trailer all need.
void put32(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// The CRC covers the four type bytes and the data but not the length, which is why type and data
// are joined before hashing; type must point at four readable characters.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    out += typed;
    put32(out, PngWriter::crc32(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()));
}

// The Adler-32 checksum of the uncompressed bytes that a zlib stream carries at its end; an empty
// input gives 1.
std::uint32_t adler32(const std::string& data) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// A zlib stream of stored (uncompressed) blocks: valid for every inflater, no zlib needed.
std::string zlibStored(const std::string& raw) {
    std::string out = "\x78\x01";
    std::size_t pos = 0;
    // A do-while so that an empty raw still yields one final, empty stored block and a valid
    // stream. A block holds at most 65535 bytes, the most its 16-bit length can say: 70000 bytes
    // become a non-final block of 65535 and a final one of 4465.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(n & 0xff));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(~n & 0xff));
        out.push_back(static_cast<char>((~n >> 8) & 0xff));
        out.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    put32(out, adler32(raw));
    return out;
}

}  // namespace

// Standard reflected CRC-32 with a lookup table built once. The value is inverted on entry and
// exit, so passing a previous result as crc continues the checksum over further data.
std::uint32_t PngWriter::crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// rgb must hold at least width*height*3 bytes; rows are read at offset y*width*3 with no size
// check.
std::string PngWriter::encode(int width, int height, const std::vector<std::uint8_t>& rgb) {
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit, RGB, deflate, no filter, no interlace
    chunk(out, "IHDR", header);
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        // Every scanline starts with filter type 0 (none), so a row of width 4 takes 13 bytes.
        raw.push_back(0);
        raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<std::size_t>(y) * width * 3,
                   static_cast<std::size_t>(width) * 3);
    }
    chunk(out, "IDAT", zlibStored(raw));
    chunk(out, "IEND", {});
    return out;
}

std::string PngWriter::modelPicture(const std::string& name, int size) {
    // An FNV-1a hash of the name; its remainder by the table size picks the disc hue.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    struct Rgb { double r, g, b; };
    static constexpr Rgb hues[] = {{218, 119, 87}, {143, 179, 163}, {232, 178, 92}, {150, 140, 205}, {120, 160, 205}};
    const Rgb hue = hues[h % (sizeof hues / sizeof hues[0])];
    const Rgb washTop{246, 228, 214}, washBottom{250, 245, 234}, cream{250, 245, 234};
    auto mix = [](Rgb a, Rgb b, double t) { return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; };
    // Turns a signed distance into coverage: with edge 1.5, a pixel 0.75 inside gives 1, one on
    // the boundary 0.5 and one 0.75 outside 0, a soft edge about 1.5 pixels wide.
    auto smooth = [](double edge, double value) { return std::clamp(0.5 - value / edge, 0.0, 1.0); };
    const double c = size / 2.0, disc = size * 0.36, star = size * 0.24, aa = 1.5;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c;
            Rgb colour = mix(washTop, washBottom, static_cast<double>(y) / size);
            // The disc, then a four-pointed star (an astroid) in cream on it.
            colour = mix(colour, hue, smooth(aa, std::sqrt(dx * dx + dy * dy) - disc));
            // Negative inside the curve |x|^(2/3)+|y|^(2/3)=star^(2/3). It is not a distance in
            // pixels, hence the narrower edge of aa*0.35.
            const double astroid = std::pow(std::abs(dx), 2.0 / 3) + std::pow(std::abs(dy), 2.0 / 3) - std::pow(star, 2.0 / 3);
            colour = mix(colour, cream, smooth(aa * 0.35, astroid));
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * size + x) * 3];
            p[0] = static_cast<std::uint8_t>(colour.r);
            p[1] = static_cast<std::uint8_t>(colour.g);
            p[2] = static_cast<std::uint8_t>(colour.b);
        }
    }
    return encode(size, size, rgb);
}

std::string PngWriter::pictureForPrompt(const std::string& prompt, int size) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : prompt) h = (h ^ c) * 16777619u;
    const std::uint8_t r1 = h & 0xff, g1 = (h >> 8) & 0xff, b1 = (h >> 16) & 0xff;
    const std::uint8_t r2 = 255 - r1, g2 = 255 - b1, b2 = 255 - g1;
    // A ring frequency from 3 to 8, taken from the hash's top byte.
    const double rings = 3 + (h >> 24) % 6;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double t = static_cast<double>(x + y) / (2.0 * size);
            const double dx = x - size / 2.0, dy = y - size / 2.0;
            const double ring = 0.5 + 0.5 * std::sin(std::sqrt(dx * dx + dy * dy) / size * rings * 6.283);
            // The rings scale the gradient to between 70% and 100% of its value, so no channel
            // exceeds 255.
            const double k = 0.7 + 0.3 * ring;
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * size + x) * 3];
            p[0] = static_cast<std::uint8_t>((r1 * (1 - t) + r2 * t) * k);
            p[1] = static_cast<std::uint8_t>((g1 * (1 - t) + g2 * t) * k);
            p[2] = static_cast<std::uint8_t>((b1 * (1 - t) + b2 * t) * k);
        }
    }
    return encode(size, size, rgb);
}
