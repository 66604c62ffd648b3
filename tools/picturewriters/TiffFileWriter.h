#pragma once

#include <QRgb>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

#include "RowSource.h"

struct tiff;

// Writes a TIFF file a row at a time (a tiled one a row of tiles at a time).
class TiffFileWriter {
public:
    int Photometric = 2;  // PHOTOMETRIC_RGB
    int BitsPerSample = 8;
    int SamplesPerPixel = 3;
    // The kind of the first extra sample (EXTRASAMPLE_...), or none when
    // negative; any further extra samples are unspecified.
    int ExtraSample = -1;
    int Compression = 5;  // COMPRESSION_LZW
    // Horizontal differencing (PREDICTOR_HORIZONTAL, 2) before LZW or
    // Deflate; 1 for none.
    int Predictor = 1;
    // GROUP3OPT_... for CCITT Group 3 (2D coding, fill bits).
    int Group3Options = 0;
    int RowsPerStrip = 16;
    // Tiles of this size instead of strips, when not zero.
    int TileSide = 0;
    bool SeparatePlanes = false;
    // The 64-bit variant of the format; taken anyway when a file may pass
    // 4 GiB.
    bool BigTiff = false;
    // The tags of a georeferenced chart: where its corner lies, the size of
    // a pixel on the ground, the projection's keys and the value of no data.
    bool GeoTags = false;
    // Entries of a palette picture's colour map, 16 bits a channel.
    std::vector<QRgb> Palette;

    // One page, or several, each from its own rows.
    bool Write(const QString& path, QSize size, const RowSource& rows) const;
    bool Write(const QString& path, QSize size, const std::vector<RowSource>& pages) const;

private:
    void SetTags(tiff* t, QSize size, int page, int pages) const;
    void SetGeoTags(tiff* t) const;
    bool WriteStrips(tiff* t, QSize size, const RowSource& source) const;
    bool WriteTiles(tiff* t, QSize size, const RowSource& source) const;
    int Planes() const { return SeparatePlanes ? SamplesPerPixel : 1; }
};
