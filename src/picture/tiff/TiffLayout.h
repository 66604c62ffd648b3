#pragma once

#include <QRgb>
#include <QSize>
#include <array>
#include <cstdint>

#include "picture/pipeline/DecodeOutcome.h"
#include "picture/rows/RowShrinker.h"

struct tiff;

// The first page of a TIFF file as it is read here: how a pixel's samples
// become QRgb, and how the samples lie in the file's strips or tiles.
// Taken: unsigned samples in strips or tiles, interleaved or in planes of
// their own; grey of 1, 2, 4 or 8 bits, black or white as zero, and of 16
// bits; palette of 1, 2, 4 or 8 bits; RGB of 8 or 16 bits with or without
// alpha; JPEG-compressed YCbCr; any compression libtiff decodes, with or
// without horizontal differencing. Tags that say nothing of the pixels
// (a GeoTIFF's georeferencing, its no-data value) are passed over. Left to
// the image readers: CMYK, Lab, floating point, YCbCr not in JPEG, the
// floating-point predictor, tiles too large to hold a row of.
struct TiffLayout {
    // The largest band of pieces held: a row of 256-pixel tiles across 40000
    // pixels of RGB is 30 MB. A tile is decoded whole however large, so
    // tiles larger than this a row are declined.
    static constexpr std::uint64_t MaxBand = std::uint64_t(64) << 20;

    enum class Kind {
        Indexed,             // `bits` bits an index into `table`: palette, grey, bilevel
        Grey16,              // black as zero unless whiteIsZero
        Rgb8,                // red, green, blue, then alpha at `alpha` where not negative
        Rgb16,               // the same at 16 bits; alpha straight, premultiplied at 16 bits
        Rgb16Premultiplied,  // alpha at 3, premultiplied as stored
    };
    Kind kind = Kind::Rgb8;
    int bits = 8;     // a sample
    int samples = 1;  // a pixel
    // Planes of one sample each (every sample in a plane of its own), or 1
    // when a pixel's samples lie together.
    int planes = 1;
    int alpha = -1;  // the sample holding alpha, none when negative
    RowShrinker::Alpha alphaKind = RowShrinker::Alpha::Opaque;
    bool whiteIsZero = false;
    // 8-bit RGB samples, together, stored as differences from the pixel
    // before (predictor 2): libtiff is told to leave them so, and they are
    // summed as they are converted, a pass over every byte fewer.
    bool differenced = false;
    std::array<QRgb, 256> table{};

    QSize size;
    // The pieces libtiff decodes one at a time: strips (as wide as the
    // picture) or tiles, `across` side by side and `down` in each plane.
    bool tiled = false;
    int pieceWidth = 0;
    int pieceRows = 0;
    int across = 1;
    int down = 1;
    // A row of one plane in a piece and across the picture, and a piece
    // decoded whole (a full strip; edge tiles are as large as any).
    std::uint64_t pieceRowBytes = 0;
    std::uint64_t planeRowBytes = 0;
    std::uint64_t pieceBytes = 0;

    // Reads the layout of the page the handle is on: Decoded when its rows
    // can be read here, Declined when it is a layout left to the image
    // readers, Refused when it declares more than may be decoded, Failed
    // when its tags contradict each other.
    DecodeOutcome Read(tiff* handle);

private:
    bool ReadSamples(tiff* handle);
    bool ReadGrey(int photometric);
    bool ReadPalette(tiff* handle);
    bool ReadRgb(tiff* handle);
    DecodeOutcome ReadPieces(tiff* handle);
};
