#pragma once

#include <QRgb>
#include <array>
#include <cstdint>

// The day colours of a raster chart's palette indexes, opaque. A row holds
// at most 7 bits an index, so 128 entries cover every index a row can name.
//
// An index the palette doesn't define is opaque black: the colour libpng
// gives a palette's missing entries and GDAL's reader gives the gaps in a
// chart's palette, and one that shows. Transparent would let the window's
// background through a damaged chart as if it were open water.
class KapPalette {
public:
    static constexpr int Size = 128;

    KapPalette() { colours_.fill(qRgb(0, 0, 0)); }

    // Defines an index's colour; indexes no row can name are left out.
    void Set(int index, int red, int green, int blue);
    // Whether any index is defined.
    bool IsEmpty() const { return defined_ == 0; }

    // A row of indexes, each below Size, to its colours.
    void Expand(const std::uint8_t* indexes, QRgb* out, int count) const;

private:
    std::array<QRgb, Size> colours_;
    int defined_ = 0;
};
