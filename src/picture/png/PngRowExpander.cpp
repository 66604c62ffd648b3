/*
 * Turns one unfiltered PNG row of any accepted layout into 32-bit QRgb pixels. The constructor
 * works out, from the layout, the row's byte count, the filter's byte distance and how alpha is
 * carried, which the caller reads when sizing the ring and the shrinker. Expand is then called
 * once per row. Rows of 16-bit samples that carry alpha are built up first in a reused buffer of
 * 16-bit RGBA and converted as a whole; every other layout goes straight to `out`.
 */
#include "PngRowExpander.h"

#include "picture/rows/RowConversion.h"

namespace {

constexpr int kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6;

int Channels(int colour) {
    switch (colour) {
        case kRgb:
            return 3;
        case kGreyAlpha:
            return 2;
        case kRgba:
            return 4;
        default:
            return 1;
    }
}

std::uint16_t Sample16(const std::uint8_t* at) {
    return std::uint16_t(at[0] << 8 | at[1]);
}

// libpng's rounding of a 16-bit sample, high byte first, to 8 bits.
std::uint8_t Scaled(const std::uint8_t* at) {
    std::int32_t value = at[0];
    // The high byte is rounded by the low one: 0x12FF gives 0x13, while 0x1280 gives 0x12.
    value += ((int(at[1]) - value + 128) * 65535) >> 24;
    return std::uint8_t(value);
}

// A sample of less than a byte, the first in the high bits.
int Packed(const std::uint8_t* row, int x, int depth) {
    const int bit = x * depth;
    // At depth 2, pixel 5 starts at bit 10: byte 1, shifted right by 4, masked to two bits.
    return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
}

}  // namespace

PngRowExpander::PngRowExpander(const Layout& layout)
    : layout_(layout), channels_(Channels(layout.colour)) {
    const std::size_t bits = std::size_t(layout.depth) * std::size_t(channels_);
    // Width 5 at 2-bit grey is 10 bits, so 2 bytes.
    rowBytes_ = (std::size_t(layout.width) * bits + 7) / 8;
    // The distance the filters look back: 1 under a byte per pixel, 8 for 16-bit RGBA.
    filterBytes_ = bits < 8 ? 1 : bits / 8;
    const bool alpha = (layout.colour & 4) || layout.transparentColour || layout.paletteAlpha;
    // Sixteen-bit rows without alpha are rounded per sample instead.
    wide_ = layout.depth == 16 && alpha;
    alpha_ = wide_   ? RowShrinker::Alpha::Premultiplied
             : alpha ? RowShrinker::Alpha::Straight
                     : RowShrinker::Alpha::Opaque;
    // Four 16-bit values per pixel.
    if (wide_) wideRow_.resize(std::size_t(layout.width) * 4);
}

void PngRowExpander::Expand(const std::uint8_t* row, QRgb* out) {
    if (wide_) return ExpandWide(row, out);
    const int width = layout_.width, depth = layout_.depth;
    const auto& t = layout_.transparent;
    const bool keyed = layout_.transparentColour;
    switch (layout_.colour) {
        case kGrey:
            // A keyed 16-bit grey row is wide, so this path has no key to test.
            if (depth == 16) {
                for (int x = 0; x < width; ++x, row += 2) {
                    const int v = Scaled(row);
                    out[x] = qRgb(v, v, v);
                }
            } else if (depth == 8) {
                for (int x = 0; x < width; ++x) {
                    const int v = row[x];
                    out[x] = qRgba(v, v, v, keyed && v == t[0] ? 0 : 255);
                }
            } else {
                // Spreads samples over 0 to 255: at depth 2, raw 2 becomes 170.
                const int scale = depth == 1 ? 255 : depth == 2 ? 85 : 17;
                for (int x = 0; x < width; ++x) {
                    const int raw = Packed(row, x, depth), v = raw * scale;
                    // The key is matched against the raw sample, before scaling.
                    out[x] = qRgba(v, v, v, keyed && raw == t[0] ? 0 : 255);
                }
            }
            return;
        case kRgb:
            if (depth == 16) {
                for (int x = 0; x < width; ++x, row += 6)
                    out[x] = qRgb(Scaled(row), Scaled(row + 2), Scaled(row + 4));
            } else if (keyed) {
                for (int x = 0; x < width; ++x, row += 3)
                    out[x] = qRgba(row[0], row[1], row[2],
                                   row[0] == t[0] && row[1] == t[1] && row[2] == t[2] ? 0 : 255);
            } else {
                RowConversion::Rgb24(row, 3, -1, out, width);
            }
            return;
        case kPalette:
            if (depth == 8) {
                RowConversion::Indexed8(row, layout_.palette.data(), out, width);
            } else {
                RowConversion::IndexedBits(row, depth, layout_.palette.data(), out, width);
            }
            return;
        // Only 8-bit here; 16-bit grey with alpha is wide.
        case kGreyAlpha:
            for (int x = 0; x < width; ++x, row += 2)
                out[x] = qRgba(row[0], row[0], row[0], row[1]);
            return;
        // Colour 6 at 8 bits.
        default:
            RowConversion::Rgb24(row, 4, 3, out, width);
            return;
    }
}

// Sixteen bits with alpha, from a channel or a transparent colour: red,
// green, blue and alpha at 16 bits, premultiplied before rounding to 8.
void PngRowExpander::ExpandWide(const std::uint8_t* row, QRgb* out) {
    const int width = layout_.width;
    const auto& t = layout_.transparent;
    std::uint16_t* w = wideRow_.data();
    for (int x = 0; x < width; ++x, w += 4) {
        switch (layout_.colour) {
            case kGrey: {
                const std::uint16_t v = Sample16(row);
                w[0] = w[1] = w[2] = v;
                // A grey row is wide only when it has a key, so `t[0]` is set.
                w[3] = v == t[0] ? 0 : 0xFFFF;
                row += 2;
                break;
            }
            case kRgb:
                w[0] = Sample16(row);
                w[1] = Sample16(row + 2);
                w[2] = Sample16(row + 4);
                // The key is matched at the full 16 bits, before any rounding.
                w[3] = w[0] == t[0] && w[1] == t[1] && w[2] == t[2] ? 0 : 0xFFFF;
                row += 6;
                break;
            case kGreyAlpha:
                w[0] = w[1] = w[2] = Sample16(row);
                w[3] = Sample16(row + 2);
                row += 4;
                break;
            default:
                w[0] = Sample16(row);
                w[1] = Sample16(row + 2);
                w[2] = Sample16(row + 4);
                w[3] = Sample16(row + 6);
                row += 8;
                break;
        }
    }
    RowConversion::Rgba64(wideRow_.data(), out, width);
}
