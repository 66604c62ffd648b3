/*
 * Per-row converters from decoded sample layouts into QRgb. The 16-bit ones go through QRgba64, so
 * the rounding to 8 bits is Qt's own. Rgb24 and DifferencedRgb24 hand the packed RGB and RGBA
 * layouts to RowShuffles. That call returns how many pixels it did, and the scalar loop finishes
 * the row from there. HoldToAlpha clamps each colour of premultiplied pixels to at most its alpha;
 * PremultipliedRgba64 ends with it.
 */
#include "RowConversion.h"

#include <algorithm>

#include <QRgba64>

#include "RowShuffles.h"

namespace RowConversion {

// The four samples of a pixel lie next to each other, and `in` steps by 4 whatever the layout.
void Rgba64(const quint16* in, QRgb* out, int width) {
    for (int x = 0; x < width; ++x, in += 4)
        out[x] = qPremultiply(qRgba64(in[0], in[1], in[2], in[3])).toArgb32();
}

void PremultipliedRgba64(const quint16* in, int stride, QRgb* out, int width) {
    for (int x = 0; x < width; ++x, in += stride)
        out[x] = qRgba64(in[0], in[1], in[2], in[3]).toArgb32();
    // Rounding each channel on its own, or the file's data itself, can leave a colour above its
    // alpha.
    HoldToAlpha(out, width);
}

void Rgb48(const quint16* in, int stride, QRgb* out, int width) {
    for (int x = 0; x < width; ++x, in += stride)
        out[x] = qRgba64(in[0], in[1], in[2], 0xFFFF).toArgb32();
}

void Rgb24(const uchar* in, int stride, int alpha, QRgb* out, int width) {
    int x = 0;
    // Only packed RGB, or RGBA with alpha last, goes to the fast path. Shuffle may do no pixels at
    // all, and the loop then does the whole row.
    if ((stride == 3 && alpha < 0) || (stride == 4 && alpha == 3))
        x = RowShuffles::Shuffle(in, stride, out, width);
    for (in += x * stride; x < width; ++x, in += stride)
        out[x] = qRgba(in[0], in[1], in[2], alpha < 0 ? 255 : in[alpha]);
}

void DifferencedRgb24(const uchar* in, int stride, int alpha, QRgb* out, int width) {
    int x = 0;
    if ((stride == 3 && alpha < 0) || (stride == 4 && alpha == 3))
        x = RowShuffles::SumDifferences(in, stride, out, width);
    // Sums carried on from the last pixel done, in bytes that wrap.
    const QRgb last = x > 0 ? out[x - 1] : 0;
    uchar red = uchar(qRed(last)), green = uchar(qGreen(last)), blue = uchar(qBlue(last)),
          opacity = uchar(qAlpha(last));
    // With no alpha the output is forced to 255, so the carried opacity is never used. Red bytes
    // of 250 and then 10 give 250 and then 4, because 260 wraps.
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
    // An 8-bit index reaches any of 256 entries, so the table must have all 256.
    for (int x = 0; x < width; ++x) out[x] = table[in[x]];
}

void IndexedBits(const uchar* in, int bits, const QRgb* table, QRgb* out, int width) {
    // 4-bit indexes give 2 a byte, 2-bit ones 4, and 1-bit ones 8.
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    // Whole bytes a pixel at a time from the high bits, then the last one.
    const int whole = width / perByte;
    for (int i = 0; i < whole; ++i, out += perByte) {
        const unsigned byte = in[i];
        for (int k = 0, shift = 8 - bits; k < perByte; ++k, shift -= bits)
            out[k] = table[(byte >> shift) & mask];
    }
    // `out` has already moved past the whole bytes. For width 5 at 2 bits, one whole byte gives 4
    // pixels, and this loop then reads the top 2 bits of in[1] for the fifth.
    for (int k = 0, shift = 8 - bits; k < width - whole * perByte; ++k, shift -= bits)
        out[k] = table[(unsigned(in[whole]) >> shift) & mask];
}

void HoldToAlpha(QRgb* pixels, int width) {
    for (QRgb* end = pixels + width; pixels != end; ++pixels) {
        const int alpha = qAlpha(*pixels);
        // At alpha 255 the min would change nothing. Below it, red 200 at alpha 128 becomes 128.
        if (alpha == 255) continue;
        *pixels = qRgba(std::min(qRed(*pixels), alpha), std::min(qGreen(*pixels), alpha),
                        std::min(qBlue(*pixels), alpha), alpha);
    }
}

}  // namespace RowConversion
