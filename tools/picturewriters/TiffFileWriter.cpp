/*
 * Drives libtiff to write one or more pages. Each page is a directory of tags from SetTags
 * followed by strips or tiles filled from a RowSource, and TIFFWriteDirectory closes it before the
 * next page starts. libtiff's errors and warnings are silenced, so a failure shows only as a false
 * return. Strips go a scanline at a time, with separate planes asking the source for every row
 * once per plane; tiles take a band of TileSide rows at a time and cut it into tiles. GeoTIFF
 * fields are registered with libtiff before any page when GeoTags is set.
 */
#include "TiffFileWriter.h"

#include <tiffio.h>
#include <QFile>
#include <algorithm>
#include <cstdarg>
#include <memory>

namespace {

// A handler that prints nothing, given to libtiff for both errors and warnings.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// The georeferencing tags, which libtiff doesn't know by itself.
constexpr ttag_t kModelPixelScale = 33550, kModelTiepoint = 33922, kGeoKeyDirectory = 34735,
                 kGeoDoubleParams = 34736, kGeoAsciiParams = 34737, kNoData = 42113;
// Each field takes any count on reading and writing; the number arrays are passed with their
// count, the strings without one.
const TIFFFieldInfo kGeoFields[] = {
    {kModelPixelScale, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("PixelScale")},
    {kModelTiepoint, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("Tiepoint")},
    {kGeoKeyDirectory, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoKeys")},
    {kGeoDoubleParams, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoDoubles")},
    {kGeoAsciiParams, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GeoAscii")},
    {kNoData, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("NoData")},
};

// Samples x0.. of one plane (all of them when there is one) of a row of
// interleaved samples; whole bytes a sample when there are several planes.
void PlaneOf(const uchar* row, int plane, int planes, int bytes, int x0, int count, uchar* out) {
    // With one plane, a pixel's samples lie together, so the whole span is one copy; bytes is then
    // the size of a whole pixel.
    if (planes == 1) {
        std::copy_n(row + size_t(x0) * bytes, size_t(count) * bytes, out);
        return;
    }
    // With several planes, sample `plane` of each pixel is picked out: for RGB at 8 bits and plane
    // 1, bytes 1, 4, 7 and so on of the row.
    for (int x = 0; x < count; ++x)
        std::copy_n(row + (size_t(x0 + x) * planes + plane) * bytes, bytes,
                    out + size_t(x) * bytes);
}

}  // namespace

bool TiffFileWriter::Write(const QString& path, QSize size, const RowSource& rows) const {
    // A single page goes through the multi-page path with one source; no page tags are set for it.
    return Write(path, size, std::vector<RowSource>{rows});
}

bool TiffFileWriter::Write(const QString& path, QSize size,
                           const std::vector<RowSource>& pages) const {
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
    // "8": the 64-bit variant when a file may pass 4 GiB.
    const uint64_t raw =
        uint64_t(size.width()) * size.height() * SamplesPerPixel * BitsPerSample / 8 * pages.size();
    // The uncompressed size of all pages decides: 40000 by 30000 RGB at 8 bits is 3.6e9 bytes,
    // over 3 GiB (about 3.22e9), so BigTIFF is used.
    const char* mode = BigTiff || raw > (uint64_t(3) << 30) ? "w8" : "w";
    std::unique_ptr<TIFF, CloseTiff> tiff(
        TIFFOpenExt(QFile::encodeName(path).constData(), mode, options.get()));
    if (!tiff) return false;
    TIFF* t = tiff.get();
    // TIFFMergeFieldInfo returns 0 on success; the fields must be known to libtiff before their
    // tags are set.
    if (GeoTags && TIFFMergeFieldInfo(t, kGeoFields, int(std::size(kGeoFields))) != 0) return false;
    for (size_t page = 0; page < pages.size(); ++page) {
        // Tags are set again for each page, because each TIFFWriteDirectory starts a fresh
        // directory.
        SetTags(t, size, int(page), int(pages.size()));
        const bool written =
            TileSide > 0 ? WriteTiles(t, size, pages[page]) : WriteStrips(t, size, pages[page]);
        if (!written || !TIFFWriteDirectory(t)) return false;
    }
    // Closing writes out the rest of the file; the result of closing is not checked.
    tiff.reset();
    return true;
}

void TiffFileWriter::SetTags(TIFF* t, QSize size, int page, int pages) const {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(BitsPerSample));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(SamplesPerPixel));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(Photometric));
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(Compression));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG,
                 uint16_t(SeparatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    // With no predictor, no predictor tag is written at all.
    if (Predictor != PREDICTOR_NONE) TIFFSetField(t, TIFFTAG_PREDICTOR, uint16_t(Predictor));
    if (Compression == COMPRESSION_CCITTFAX3)
        TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, uint32_t(Group3Options));
    // In this mode libtiff's JPEG codec takes RGB rows and does the conversion to YCbCr itself.
    if (Photometric == PHOTOMETRIC_YCBCR && Compression == COMPRESSION_JPEG)
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    // Page tags are set only for files with more than one page; pages are numbered from 0.
    if (pages > 1) {
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
        TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pages));
    }
    if (ExtraSample >= 0) {
        // Extra samples are whatever is left after the colour samples: RGBA has one, and so does
        // grey with alpha.
        const int extras =
            Photometric == PHOTOMETRIC_RGB ? SamplesPerPixel - 3 : SamplesPerPixel - 1;
        // The vector has at least one entry, so kinds[0] exists even when the count is zero.
        std::vector<uint16_t> kinds(size_t(std::max(extras, 1)), EXTRASAMPLE_UNSPECIFIED);
        kinds[0] = uint16_t(ExtraSample);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(extras), kinds.data());
    }
    if (Photometric == PHOTOMETRIC_PALETTE) {
        // The map has 2^BitsPerSample entries per channel, and entries past Palette stay black.
        // Multiplying by 257 widens 8 bits to 16: 0x80 becomes 0x8080, and 255 becomes 65535.
        std::vector<uint16_t> red(size_t(1) << BitsPerSample), green(red.size()), blue(red.size());
        for (size_t i = 0; i < std::min(red.size(), Palette.size()); ++i) {
            red[i] = uint16_t(qRed(Palette[i]) * 257);
            green[i] = uint16_t(qGreen(Palette[i]) * 257);
            blue[i] = uint16_t(qBlue(Palette[i]) * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    if (TileSide > 0) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(TileSide));
        TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(TileSide));
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(RowsPerStrip));
    }
    if (GeoTags) SetGeoTags(t);
}

// A chart in UTM zone 32N on WGS 84, as a GIS writes one, with 0 for no
// data: tags that say nothing of the pixels.
void TiffFileWriter::SetGeoTags(TIFF* t) const {
    // Each pixel is 2.5 units square on the ground, and raster point (0,0) lies at 500000,
    // 6000000.
    const double scale[3] = {2.5, 2.5, 0};
    const double tiepoint[6] = {0, 0, 0, 500000, 6000000, 0};
    // After the four-entry header, whose last entry counts the keys that follow, each key is its
    // id, location 0 (value held in place), count 1, then the value.
    const uint16_t keys[] = {1,    1, 0, 4,  // version, revision, minor, keys
                             1024, 0, 1, 1, 1025, 0, 1, 1, 3072, 0, 1, 32632, 3076, 0, 1, 9001};
    const double doubles[1] = {0};
    TIFFSetField(t, kModelPixelScale, 3, scale);
    TIFFSetField(t, kModelTiepoint, 6, tiepoint);
    TIFFSetField(t, kGeoKeyDirectory, int(std::size(keys)), keys);
    TIFFSetField(t, kGeoDoubleParams, 1, doubles);
    TIFFSetField(t, kGeoAsciiParams, "WGS 84 / UTM zone 32N|");
    TIFFSetField(t, kNoData, "0");
}

bool TiffFileWriter::WriteStrips(TIFF* t, QSize size, const RowSource& source) const {
    const int width = size.width(), height = size.height(), planes = Planes();
    // Bits round up to whole bytes: 37 pixels of a single 1-bit sample take 5 bytes.
    const tmsize_t rowBytes = (tmsize_t(width) * SamplesPerPixel * BitsPerSample + 7) / 8;
    std::vector<uchar> row(size_t(rowBytes) + 8);
    if (planes == 1) {
        for (int y = 0; y < height; ++y) {
            source(y, row.data());
            // Rows go in order from 0 with sample 0, since all of a pixel's samples lie together.
            if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0) return false;
        }
        return true;
    }
    // One plane after the other, each sample picked out of the rows.
    const int bytes = BitsPerSample / 8;
    std::vector<uchar> plane(size_t(width) * bytes);
    // All rows of one plane go before the next plane. The source is asked for each row once per
    // plane, so it must give the same row every time.
    for (int s = 0; s < planes; ++s)
        for (int y = 0; y < height; ++y) {
            source(y, row.data());
            PlaneOf(row.data(), s, planes, bytes, 0, width, plane.data());
            if (TIFFWriteScanline(t, plane.data(), uint32_t(y), uint16_t(s)) < 0) return false;
        }
    return true;
}

bool TiffFileWriter::WriteTiles(TIFF* t, QSize size, const RowSource& source) const {
    const int width = size.width(), height = size.height(), planes = Planes();
    const tmsize_t rowBytes = (tmsize_t(width) * SamplesPerPixel * BitsPerSample + 7) / 8;
    // Whole bytes a pixel of a plane, or a row of packed bits of one sample.
    const int bits = BitsPerSample * SamplesPerPixel / planes;
    const int bytes = std::max(1, bits / 8);
    // A tile row rounds up to whole bytes, just as an image row does.
    const tmsize_t tileRowBytes = (tmsize_t(TileSide) * bits + 7) / 8;
    std::vector<uchar> band(size_t(rowBytes) * TileSide + 8);
    std::vector<uchar> tile(size_t(tileRowBytes) * TileSide);
    for (int top = 0; top < height; top += TileSide) {
        // The band is zeroed so rows past the image's height are zeros: with height 23 and tiles
        // of 16, the band at 16 holds rows 16 to 22 and nine rows of zeros.
        std::fill(band.begin(), band.end(), 0);
        for (int y = top; y < std::min(height, top + TileSide); ++y)
            source(y, band.data() + size_t(y - top) * rowBytes);
        for (int s = 0; s < planes; ++s)
            for (int left = 0; left < width; left += TileSide) {
                // The tile is zeroed likewise for columns past the width: at width 37, tiles start
                // at 0, 16 and 32, and the last holds 5 columns followed by 11 of zeros.
                std::fill(tile.begin(), tile.end(), 0);
                const int count = std::min(TileSide, width - left);
                for (int y = 0; y < TileSide; ++y) {
                    const uchar* row = band.data() + size_t(y) * rowBytes;
                    uchar* out = tile.data() + size_t(y) * tileRowBytes;
                    // Packed pixels are copied as bytes from the byte holding bit left times bits,
                    // which is a whole-byte start when that product is a multiple of 8, as it is
                    // with 16-pixel tiles.
                    if (bits < 8)
                        std::copy_n(row + size_t(left) * bits / 8, (size_t(count) * bits + 7) / 8,
                                    out);
                    else
                        PlaneOf(row, s, planes, planes == 1 ? bits / 8 : bytes, left, count, out);
                }
                // Each tile is placed by its top-left pixel and its plane; z is 0 because the
                // image has no depth.
                if (TIFFWriteTile(t, tile.data(), uint32_t(left), uint32_t(top), 0, uint16_t(s)) <
                    0)
                    return false;
            }
    }
    return true;
}
