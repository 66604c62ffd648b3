/*
 * Converts rows of three- or four-byte RGB(A) samples into little-endian 0xAARRGGBB words, four
 * pixels per step, with an SSSE3 byte shuffle, and can also sum horizontal differences along the
 * way. OrderFor supplies the shuffle mask, StepFits keeps each 16-byte load inside the row, and
 * both entry points return 0 when SSSE3 is unavailable.
 */
#include "RowShuffles.h"

#include "RowKernels.h"

#if defined(__GNUC__) && defined(__x86_64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ROW_SHUFFLES_SSSE3 __attribute__((target("ssse3")))
#include <tmmintrin.h>
#endif

namespace RowShuffles {

#if defined(ROW_SHUFFLES_SSSE3)
namespace {

// Where the shuffle takes pixels of `stride` bytes to blue, green, red,
// alpha (opaque when three).
struct Order {
    __m128i bytes;
    __m128i opaque;
};

ROW_SHUFFLES_SSSE3 Order OrderFor(int stride) {
    // Mask bytes 2,1,0 place red in byte 2 and blue in byte 0 of each word; -1 zeroes byte 3,
    // which the opaque mask then fills with 0xFF.
    if (stride == 3)
        return {_mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1),
                _mm_set1_epi32(int(0xFF000000u))};
    return {_mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15),
            _mm_setzero_si128()};
}

// Steps of four while sixteen bytes are left to read.
bool StepFits(int x, int stride, int width) {
    // Reduces to x*stride + 16 <= width*stride. For width 10 and stride 3, x=0 and x=4 fit (16 and
    // 28 <= 30) but x=8 doesn't, so 8 pixels are done.
    return (x + 4) * stride + 16 - 4 * stride <= width * stride;
}

ROW_SHUFFLES_SSSE3 int ShuffleFours(const std::uint8_t* in, int stride, std::uint32_t* out,
                                    int width) {
    const Order order = OrderFor(stride);
    int x = 0;
    for (; StepFits(x, stride, width); x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * stride));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_shuffle_epi8(pixels, order.bytes), order.opaque));
    }
    return x;
}

ROW_SHUFFLES_SSSE3 int SumFours(const std::uint8_t* in, int stride, std::uint32_t* out, int width) {
    const Order order = OrderFor(stride);
    __m128i before = _mm_setzero_si128();
    int x = 0;
    for (; StepFits(x, stride, width); x += 4) {
        __m128i sums = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * stride)), order.bytes);
        // The two shifted adds give running sums per channel, mod 256: differences 10,5,250,3
        // become 10,15,9,12.
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 4));
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 8));
        // Adds the previous step's last pixel, broadcast from lane 3; before starts at zero.
        sums = _mm_add_epi8(sums, _mm_shuffle_epi32(before, 0xFF));
        before = sums;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(sums, order.opaque));
    }
    return x;
}

}  // namespace

int Shuffle(const std::uint8_t* in, int stride, std::uint32_t* out, int width) {
    return RowKernels::HasShuffle() ? ShuffleFours(in, stride, out, width) : 0;
}

int SumDifferences(const std::uint8_t* in, int stride, std::uint32_t* out, int width) {
    return RowKernels::HasShuffle() ? SumFours(in, stride, out, width) : 0;
}
#else
int Shuffle(const std::uint8_t*, int, std::uint32_t*, int) {
    return 0;
}

int SumDifferences(const std::uint8_t*, int, std::uint32_t*, int) {
    return 0;
}
#endif

}  // namespace RowShuffles
