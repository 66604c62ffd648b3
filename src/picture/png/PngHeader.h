#pragma once

#include <cstdint>
#include <optional>
#include <span>

// A PNG file's header chunk (IHDR): the picture's size and layout.
struct PngHeader {
    static constexpr int Palette = 3;  // the colour type of a palette picture

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colour = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int compression = 0;
    int filter = 0;
    int interlace = 0;

    // The chunk's data; nothing when it isn't the header's size.
    static std::optional<PngHeader> Parse(std::span<const std::uint8_t> data);

    // Whether the depth is one the colour type allows.
    bool ValidDepth() const;
    // Sides from 1 to what a chunk's length may be; deflate, the standard
    // filters, and no interlacing or Adam7's.
    bool Plain() const;
};
