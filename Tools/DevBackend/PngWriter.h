#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small PNG encoder (8-bit RGB, stored deflate blocks) so the backend needs no image library,
// and the picture it draws for an image job.
class PngWriter {
public:
    // rgb holds width*height*3 bytes, rows top to bottom.
    static std::string encode(int width, int height, const std::vector<std::uint8_t>& rgb);
    // A deterministic picture for a prompt: the same prompt always gives the same bytes.
    static std::string pictureForPrompt(const std::string& prompt, int size = 256);
    // The picture of a model version: a sparkle on a disc in a colour picked by the name, over a
    // warm wash. The same name always gives the same bytes.
    static std::string modelPicture(const std::string& name, int size = 240);
    static std::uint32_t crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc = 0);
};
