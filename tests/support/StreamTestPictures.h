#pragma once

#include <png.h>
#include <tiffio.h>
#include <QByteArray>
#include <QMetaType>
#include <QRgb>
#include <QSize>
#include <QString>
#include <cstdio>
#include <variant>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "RowSource.h"

// Pictures written for the tests of the decoders that take files row by
// row: noise in every sample, in every layout their formats allow.
namespace StreamTestPictures {

// Noise that depends on nothing but the sample's place.
quint32 Noise(int x, int y, int channel);
// Noise in every sample; where `alphaAt` is a sample, it is fully
// transparent, fully opaque or in between, a third each.
RowSource NoiseRows(int width, int channels, int bits, int alphaAt = -1);
std::vector<QRgb> NoisePalette(int count);
// Smooth shading with a little grain, as a scanned chart has: fine enough
// for JPEG to keep, rough enough that misplaced weights show.
RowSource ChartRows(int width, int channels);

// The size of the pictures the tables write.
inline constexpr QSize kSmall(37, 23);

// How a test picture is written: its format and what that format's writer
// is told. Every sample is noise.
struct PngPicture {
    int colour = PNG_COLOR_TYPE_RGB;
    int bits = 8;
    // One colour marked transparent, found at every fifth pixel of each row.
    bool transparentColour = false;
    bool interlaced = false;
};
struct JpegPicture {
    J_COLOR_SPACE input = JCS_RGB;
    bool progressive = false;
    bool fullChroma = false;
    bool restartMarkers = false;  // one after every row of blocks
};
struct TiffPicture {
    int photometric = PHOTOMETRIC_RGB;
    int bits = 8;
    int extraSample = -1;  // EXTRASAMPLE_..., none when negative
    int compression = COMPRESSION_LZW;
    bool tiled = false;
    bool separatePlanes = false;
    bool twoPages = false;  // the second one plain black
    int predictor = PREDICTOR_NONE;
    int tileSide = 16;  // when tiled
    int rowsPerStrip = 16;
    int group3Options = 0;
    bool bigTiff = false;
    bool geoTags = false;  // a GeoTIFF's georeferencing and no-data value
    QSize size = kSmall;
};
using TestPicture = std::variant<PngPicture, JpegPicture, TiffPicture>;

// Noise, kSmall unless a TIFF picture says otherwise. explicitAlpha: a PNG's transparent colour
// written instead as an alpha channel that says the same.
bool WritePicture(const TestPicture& picture, const QString& path, bool explicitAlpha = false);
// A picture of a chart's shading, in "PNG", "JPEG" or "TIFF" (strips of 8
// rows).
bool WriteLarge(const QString& format, const QString& path, QSize size);

QByteArray ReadAll(const QString& path);
// The first entry of a tag in the first directory of a little-endian TIFF
// file made here, its value (or offset) field set.
bool PatchTiffTag(QByteArray& bytes, quint16 tag, quint32 value);
// What is left of a file after the damage `kind` names: "header only",
// "cut at 30%" (60%, 90%), "no end chunk", "no end marker", "a block of
// zeros in the middle".
QByteArray Damaged(const QString& kind, const QByteArray& bytes);

// A JPEG decoded in two parts at once: how it is written, and whether it
// may be cut (one scan of Huffman-coded blocks, no restart markers).
struct CutJpeg {
    J_COLOR_SPACE input = JCS_RGB;
    bool fullChroma = false;
    bool optimizedTables = false;
    bool progressive = false;
    int restartRows = 0;
    QSize size{301, 203};
    bool chart = false;      // the chart's rows instead of noise, for large sizes
    bool fillBytes = false;  // see WithFillBytes
    bool cut = true;
};

// libjpeg skips any number of 0xFF bytes before a marker and before the
// zero of a stuffed 0xFF. No encoder writes them there, so they are put
// into an encoder's file, from `from` of its entropy-coded data on.
QByteArray WithFillBytes(const QByteArray& file, double from);
bool WriteCutJpeg(const CutJpeg& picture, const QString& path);

}  // namespace StreamTestPictures

Q_DECLARE_METATYPE(StreamTestPictures::TestPicture)
Q_DECLARE_METATYPE(StreamTestPictures::CutJpeg)
