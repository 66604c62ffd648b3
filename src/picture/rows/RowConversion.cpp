#include "RowConversion.h"

#include <algorithm>

#include <QRgba64>

// Pixels of three or four bytes are put in QRgb's order by a byte shuffle,
// four at a step, where the processor has one (SSSE3, chosen at run time).
#if defined(__GNUC__) && defined(__x86_64__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
#define ROW_CONVERSION_SHUFFLE 1
#include <tmmintrin.h>
#endif

namespace {

#if defined(ROW_CONVERSION_SHUFFLE)
bool HasShuffle() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// Where the shuffle takes pixels of `stride` bytes, red, green, blue and
// alpha at 3 when four, to blue, green, red, alpha (opaque when three).
struct Shuffle {
    __m128i order;
    __m128i opaque;
};

__attribute__((target("ssse3"))) Shuffle ShuffleFor(int stride) {
    if (stride == 3)
        return {_mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1),
                _mm_set1_epi32(int(0xFF000000u))};
    return {_mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15),
            _mm_setzero_si128()};
}

// The pixels taken four at a step while sixteen bytes are left to read;
// how many were done.
__attribute__((target("ssse3"))) int ShuffleFours(const uchar* in, int stride, QRgb* out,
                                                  int width) {
    const Shuffle shuffle = ShuffleFor(stride);
    int x = 0;
    for (; (x + 4) * stride + 16 - 4 * stride <= width * stride; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * stride));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_shuffle_epi8(pixels, shuffle.order), shuffle.opaque));
    }
    return x;
}

// The same for samples stored as differences from the pixel before: each
// step's four are summed across (mod 256, as they were taken apart) onto
// the last pixel of the step before.
__attribute__((target("ssse3"))) int SumFours(const uchar* in, int stride, QRgb* out, int width) {
    const Shuffle shuffle = ShuffleFor(stride);
    __m128i before = _mm_setzero_si128();
    int x = 0;
    for (; (x + 4) * stride + 16 - 4 * stride <= width * stride; x += 4) {
        __m128i sums = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * stride)), shuffle.order);
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 4));
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 8));
        sums = _mm_add_epi8(sums, _mm_shuffle_epi32(before, 0xFF));
        before = sums;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(sums, shuffle.opaque));
    }
    return x;
}
#endif

}  // namespace

namespace RowConversion {

void Rgba64(const quint16* in, QRgb* out, int width) {
    for (int x = 0; x < width; ++x, in += 4)
        out[x] = qPremultiply(qRgba64(in[0], in[1], in[2], in[3])).toArgb32();
}

void PremultipliedRgba64(const quint16* in, int stride, QRgb* out, int width) {
    for (int x = 0; x < width; ++x, in += stride)
        out[x] = qRgba64(in[0], in[1], in[2], in[3]).toArgb32();
    HoldToAlpha(out, width);
}

void Rgb48(const quint16* in, int stride, QRgb* out, int width) {
    for (int x = 0; x < width; ++x, in += stride)
        out[x] = qRgba64(in[0], in[1], in[2], 0xFFFF).toArgb32();
}

void Rgb24(const uchar* in, int stride, int alpha, QRgb* out, int width) {
    int x = 0;
#if defined(ROW_CONVERSION_SHUFFLE)
    if (HasShuffle() && ((stride == 3 && alpha < 0) || (stride == 4 && alpha == 3)))
        x = ShuffleFours(in, stride, out, width);
#endif
    for (in += x * stride; x < width; ++x, in += stride)
        out[x] = qRgba(in[0], in[1], in[2], alpha < 0 ? 255 : in[alpha]);
}

void DifferencedRgb24(const uchar* in, int stride, int alpha, QRgb* out, int width) {
    int x = 0;
#if defined(ROW_CONVERSION_SHUFFLE)
    if (HasShuffle() && ((stride == 3 && alpha < 0) || (stride == 4 && alpha == 3)))
        x = SumFours(in, stride, out, width);
#endif
    // Sums carried on from the last pixel done, in bytes that wrap.
    const QRgb last = x > 0 ? out[x - 1] : 0;
    uchar red = uchar(qRed(last)), green = uchar(qGreen(last)), blue = uchar(qBlue(last)),
          opacity = uchar(qAlpha(last));
    for (in += x * stride; x < width; ++x, in += stride) {
        red = uchar(red + in[0]);
        green = uchar(green + in[1]);
        blue = uchar(blue + in[2]);
        if (alpha >= 0) opacity = uchar(opacity + in[alpha]);
        out[x] = qRgba(red, green, blue, alpha < 0 ? 255 : opacity);
    }
}

void Grey16(const quint16* in, int stride, QRgb* out, int width) {
    for (int x = 0; x < width; ++x, in += stride)
        out[x] = qRgba64(in[0], in[0], in[0], 0xFFFF).toArgb32();
}

void Indexed8(const uchar* in, const QRgb* table, QRgb* out, int width) {
    for (int x = 0; x < width; ++x) out[x] = table[in[x]];
}

void IndexedBits(const uchar* in, int bits, const QRgb* table, QRgb* out, int width) {
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    // Whole bytes a pixel at a time from the high bits, then the last one.
    const int whole = width / perByte;
    for (int i = 0; i < whole; ++i, out += perByte) {
        const unsigned byte = in[i];
        for (int k = 0, shift = 8 - bits; k < perByte; ++k, shift -= bits)
            out[k] = table[(byte >> shift) & mask];
    }
    for (int k = 0, shift = 8 - bits; k < width - whole * perByte; ++k, shift -= bits)
        out[k] = table[(unsigned(in[whole]) >> shift) & mask];
}

void HoldToAlpha(QRgb* pixels, int width) {
    for (QRgb* end = pixels + width; pixels != end; ++pixels) {
        const int alpha = qAlpha(*pixels);
        if (alpha == 255) continue;
        *pixels = qRgba(std::min(qRed(*pixels), alpha), std::min(qGreen(*pixels), alpha),
                        std::min(qBlue(*pixels), alpha), alpha);
    }
}

}  // namespace RowConversion
