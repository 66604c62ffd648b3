#pragma once

#include <QByteArray>

// The picture formats decoded here row by row, told by their first bytes.
namespace PictureFormat {

enum class Kind { Png, Jpeg, Tiff, Kap, Other };

// How many bytes Recognise looks at: a raster chart names itself anywhere in
// its first thousand, where the chart readers look for it.
constexpr int HeadSize = 1000;

// The kind of picture whose file starts with these bytes; the name of the
// file plays no part. The signatures of PNG, JPEG and TIFF come first.
Kind Recognise(const QByteArray& head);

// How far a raster chart's bytes are shifted: 0 when its text header names
// its kind ("BSB/" or "NOS/" at the start of a line) within the head, 9 when
// it does so in the NO1 variant, which stores every byte 9 above; -1 when
// the head isn't a chart's.
int ChartShift(const QByteArray& head);

}  // namespace PictureFormat
