#include <cstddef>
#include <cstdint>

#include "RowKernels.h"

// The version every processor runs: plain C++, nothing assumed of the
// processor's lanes or byte order.

namespace {

constexpr int kChannels = 4;

// A pixel's four channels spread over two words, a channel in each 32-bit
// half (blue and green, red and alpha), so that sums and weights apply to
// two channels at once without carrying into each other: no sum here
// exceeds 255 x PictureSize::MaxStreamedWidth.
struct Wide {
    std::uint64_t blueGreen = 0;
    std::uint64_t redAlpha = 0;
};

inline Wide Spread(std::uint32_t p) {
    return {(p & 0xFF) | (std::uint64_t(p & 0xFF00) << 24),
            ((p >> 16) & 0xFF) | (std::uint64_t(p & 0xFF000000) << 8)};
}

void SumSpans(const std::uint32_t* row, const RowKernels::Span* spans, std::uint32_t whole,
              int from, int to, std::int32_t* out, bool add) {
    out += std::size_t(from) * kChannels;
    for (int x = from; x < to; ++x, out += kChannels) {
        const RowKernels::Span& span = spans[x];
        const Wide first = Spread(row[span.first]);
        std::uint64_t blueGreen = first.blueGreen * span.firstWeight;
        std::uint64_t redAlpha = first.redAlpha * span.firstWeight;
        if (span.last > span.first) {
            std::uint64_t middleBlueGreen = 0, middleRedAlpha = 0;
            for (int i = span.first + 1; i < span.last; ++i) {
                const Wide p = Spread(row[i]);
                middleBlueGreen += p.blueGreen;
                middleRedAlpha += p.redAlpha;
            }
            const Wide last = Spread(row[span.last]);
            blueGreen += middleBlueGreen * whole + last.blueGreen * span.lastWeight;
            redAlpha += middleRedAlpha * whole + last.redAlpha * span.lastWeight;
        }
        const std::int32_t sums[kChannels] = {
            std::int32_t(blueGreen & 0xFFFFFFFF), std::int32_t(blueGreen >> 32),
            std::int32_t(redAlpha & 0xFFFFFFFF), std::int32_t(redAlpha >> 32)};
        for (int c = 0; c < kChannels; ++c) out[c] = add ? out[c] + sums[c] : sums[c];
    }
}

// Every sum is an integer below 2^53, so the doubles add up exactly in any
// order. The scaling and the rounding are statements of their own, as the
// vector versions' are separate instructions: a compiler may fuse a multiply
// and an add within one expression, which rounds once where they round twice.
void Emit(const RowKernels::Sums& sums, std::uint32_t* out) {
    for (std::size_t i = 0; i < sums.count; i += kChannels, ++out) {
        std::uint32_t pixel = 0;
        for (std::size_t c = 0; c < kChannels; ++c) {
            const double total =
                sums.wholeWeight * sums.whole[i + c] + sums.firstWeight * sums.first[i + c] +
                sums.lastWeight * sums.last[i + c] + (sums.extra ? sums.extra[i + c] : 0.0);
            const double scaled = total * sums.scale;
            pixel |= (std::uint32_t(std::int32_t(scaled + 0.5)) & 0xFF) << (8 * c);
        }
        *out = pixel;
    }
}

}  // namespace

const RowKernels* RowKernels::Portable() {
    static const RowKernels kernels{&SumSpans, nullptr, nullptr, &Emit};
    return &kernels;
}
