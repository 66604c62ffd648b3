#pragma once

#include <QImage>

#include "picture/pipeline/DecodeProgress.h"

class QIODevice;

// Turns the bytes of a picture file into the pixels a TBitmap keeps.
namespace PictureDecoder {

// The readers' own allocation guard, in megabytes: enough for the largest
// picture PictureSize admits in the widest pixel format a reader allocates
// (16 bytes a pixel).
constexpr int ReaderAllocationLimitMB = 4096;

// The first frame of the picture in the device, read from its current
// position: format recognised from the content alone, no metadata applied
// (orientation, colour profile, gamma), shrunk to PictureSize::Shrunk, in
// Format_ARGB32_Premultiplied. PNG, JPEG, TIFF and raster charts (KAP) are
// decoded row by row and shrunk as the rows come, up to
// PictureSize::AdmissibleStreamed; their variants that can't be (CMYK TIFF,
// progressive JPEG past the readers' bound, ...) and every other format go
// to the image readers, up to PictureSize::Admissible. A null image when
// nothing recognises the content, the pixels can't be decoded, or the file
// declares more pixels than admitted (refused before anything is allocated
// for them). The formats decoded row by row are decoded on two cores where
// they can be, a worker reading the file; what only one thread can decode is
// read on this one. `progress`, when given, is told how far into the device
// the decoding has read, and its size, always on this thread.
//
// `threads` One keeps everything on this thread, as the decoders on two
// cores are compared with.
enum class Threads { One, Two };
QImage Decode(QIODevice& device, const DecodeProgress& progress = {},
              Threads threads = Threads::Two);

}  // namespace PictureDecoder
