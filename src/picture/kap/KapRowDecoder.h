#pragma once

#include <cstdint>

class KapInput;

// A raster chart's rows, one at a time, from their runs to palette indexes.
// A row is its number, base 128, most significant first, bit 7 saying that
// another byte follows; then its runs, up to a zero byte. A run's first byte
// holds, below bit 7, the index in its top bits-a-pixel bits and the start
// of the count in the rest; the count goes on base 128 as the number does,
// and the run covers one pixel more than it.
//
// Charts in use are taken as the public readers take them: rows numbered
// from 0 or from 1, whatever the version says, the first row's number
// deciding; zero bytes before a row's number; a run past the row's end, cut
// at it; a row one pixel short, its last pixel repeated (where GDAL's reader
// puts index 0, mostly an undefined colour: the neighbour is what the chart
// most likely had there). A row whose number doesn't follow, that is
// shorter still, or that the file ends in, is not there as it should be.
class KapRowDecoder {
public:
    // Bytes past a row's width that Next may write into.
    static constexpr int Slack = 16;

    KapRowDecoder(KapInput& input, int width, int bitsPerPixel);

    // The next row's palette indexes into `row`, which has room for width +
    // Slack of them. False when the row isn't there as it should be.
    bool Next(std::uint8_t* row);

private:
    KapInput& input_;
    int width_ = 0;
    int indexShift_ = 0;
    unsigned countMask_ = 0;
    // Rows decoded so far, and the number of the first.
    std::uint64_t rows_ = 0;
    std::uint64_t first_ = 0;
};
