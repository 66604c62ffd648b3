#pragma once

#include <QRgb>
#include <QtGlobal>
#include <vector>

#include "TiffLayout.h"

// A TIFF page's rows of samples turned into QRgb, a span of pixels at a
// time (a strip's row, or a tile's), as RowConversion rounds them.
class TiffRows {
public:
    explicit TiffRows(const TiffLayout& layout);

    // `width` pixels from the first sample of the span in each plane:
    // planes[0] alone when a pixel's samples lie together. 16-bit samples
    // are whole and aligned for them.
    void Convert(const uchar* const* planes, QRgb* out, int width);

private:
    void ConvertTogether(const uchar* in, QRgb* out, int width) const;

    const TiffLayout& layout_;
    // Planes' samples brought together, whole 16-bit samples.
    std::vector<quint16> together_;
};
