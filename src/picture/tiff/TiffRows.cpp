/*
 * Turns a span of a TIFF page's samples into QRgb pixels, choosing the conversion by the layout's
 * kind. Samples stored in separate planes are first interleaved into a reusable buffer, so the
 * same conversion serves both the planar and the interleaved layout. The layout is held by
 * reference and must outlive this object.
 */
#include "TiffRows.h"

#include <algorithm>

#include "picture/rows/RowConversion.h"

TiffRows::TiffRows(const TiffLayout& layout) : layout_(layout) {}

void TiffRows::Convert(const uchar* const* planes, QRgb* out, int width) {
    const int count = layout_.planes;
    if (count == 1) {
        ConvertTogether(planes[0], out, width);
        return;
    }
    // Samples of whole bytes, brought together a pixel at a time.
    const size_t samples = size_t(width) * size_t(count);
    // The buffer only grows, so later spans of the same width reuse it without allocating.
    if (together_.size() < samples) together_.resize(samples);
    // Planes above one occur only for RGB, which TiffLayout takes at 8 or 16 bits, so the other
    // branch handles 8-bit samples.
    if (layout_.bits == 16) {
        for (int p = 0; p < count; ++p) {
            const auto* in = reinterpret_cast<const quint16*>(planes[p]);
            for (int x = 0; x < width; ++x) together_[size_t(x) * count + p] = in[x];
        }
    } else {
        // Writes packed bytes into the quint16 buffer: with width 2 and 3 planes, the bytes become
        // R0 G0 B0 R1 G1 B1, as ConvertTogether reads 8-bit samples.
        auto* bytes = reinterpret_cast<uchar*>(together_.data());
        for (int p = 0; p < count; ++p) {
            const uchar* in = planes[p];
            for (int x = 0; x < width; ++x) bytes[size_t(x) * count + p] = in[x];
        }
    }
    ConvertTogether(reinterpret_cast<const uchar*>(together_.data()), out, width);
}

void TiffRows::ConvertTogether(const uchar* in, QRgb* out, int width) const {
    const TiffLayout& layout = layout_;
    // Used only by the 16-bit kinds; callers pass input aligned for quint16.
    const auto* wide = reinterpret_cast<const quint16*>(in);
    using Kind = TiffLayout::Kind;
    switch (layout.kind) {
        case Kind::Indexed:
            if (layout.bits == 8)
                RowConversion::Indexed8(in, layout.table.data(), out, width);
            else
                RowConversion::IndexedBits(in, layout.bits, layout.table.data(), out, width);
            break;
        case Kind::Grey16:
            RowConversion::Grey16(wide, 1, out, width);
            // Rounding is even about the middle: white less the rounded
            // grey is the rounded inverse.
            if (layout.whiteIsZero)
                for (int x = 0; x < width; ++x) out[x] ^= 0x00FFFFFF;
            break;
        case Kind::Rgb8:
            if (layout.differenced)
                RowConversion::DifferencedRgb24(in, layout.samples, layout.alpha, out, width);
            else
                RowConversion::Rgb24(in, layout.samples, layout.alpha, out, width);
            if (layout.alphaKind == RowShrinker::Alpha::Premultiplied)
                RowConversion::HoldToAlpha(out, width);
            break;
        case Kind::Rgb16:
            if (layout.alpha < 0) {
                RowConversion::Rgb48(wide, layout.samples, out, width);
            } else if (layout.samples == 4) {
                RowConversion::Rgba64(wide, out, width);
            } else {
                // With more than four 16-bit samples, Rgba64 would read four samples a pixel, so
                // each pixel is converted alone while stepping by the sample count.
                for (int x = 0; x < width; ++x, wide += layout.samples)
                    RowConversion::Rgba64(wide, out + x, 1);
            }
            break;
        case Kind::Rgb16Premultiplied:
            RowConversion::PremultipliedRgba64(wide, layout.samples, out, width);
            break;
    }
}
