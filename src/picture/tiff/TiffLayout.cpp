#include "TiffLayout.h"

#include <tiffio.h>
#include <algorithm>
#include <limits>

#include "picture/inspect/PictureSize.h"

namespace {

// Samples a pixel: colour, alpha and a few extra channels at most.
constexpr int kMaxSamples = 8;

template <typename T>
T Field(TIFF* tiff, ttag_t tag, T fallback) {
    T value = fallback;
    return TIFFGetFieldDefaulted(tiff, tag, &value) ? value : fallback;
}

// The picture's rows in pieces of `rows` rows, the last one maybe shorter.
int PiecesFor(int length, std::uint32_t rows) {
    return int((std::uint64_t(length) + rows - 1) / rows);
}

}  // namespace

DecodeOutcome TiffLayout::Read(TIFF* handle) {
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(handle, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(handle, TIFFTAG_IMAGELENGTH, &height))
        return DecodeOutcome::Failed;
    if (width > uint32_t(std::numeric_limits<int>::max()) ||
        height > uint32_t(std::numeric_limits<int>::max()))
        return DecodeOutcome::Refused;
    if (!ReadSamples(handle)) return DecodeOutcome::Declined;
    size = QSize(int(width), int(height));
    if (!PictureSize::AdmissibleStreamed(size)) return DecodeOutcome::Refused;
    return ReadPieces(handle);
}

bool TiffLayout::ReadSamples(TIFF* handle) {
    bits = Field<uint16_t>(handle, TIFFTAG_BITSPERSAMPLE, 1);
    samples = Field<uint16_t>(handle, TIFFTAG_SAMPLESPERPIXEL, 1);
    const auto planar = Field<uint16_t>(handle, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const auto format = Field<uint16_t>(handle, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    const auto compression = Field<uint16_t>(handle, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    uint16_t photometric = 0, predictor = PREDICTOR_NONE;
    if (!TIFFGetField(handle, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    if (format != SAMPLEFORMAT_UINT || samples < 1 || samples > kMaxSamples) return false;
    if (compression == COMPRESSION_OJPEG) return false;
    // libtiff undoes horizontal differencing of whole bytes only, and the
    // floating-point predictor of floating-point samples only.
    TIFFGetField(handle, TIFFTAG_PREDICTOR, &predictor);
    if (predictor != PREDICTOR_NONE && (predictor != PREDICTOR_HORIZONTAL || bits < 8))
        return false;
    planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;

    if (photometric == PHOTOMETRIC_YCBCR) {
        // JPEG-compressed YCbCr, turned into RGB by the codec.
        if (compression != COMPRESSION_JPEG || samples != 3 || bits != 8 || planes != 1)
            return false;
        if (!TIFFSetField(handle, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) return false;
        kind = Kind::Rgb8;
        return true;
    }
    if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)
        return ReadGrey(photometric);
    if (photometric == PHOTOMETRIC_PALETTE) return ReadPalette(handle);
    if (photometric != PHOTOMETRIC_RGB || !ReadRgb(handle)) return false;
    // libtiff sets its codec up at the first read, with the predictor it is
    // told then.
    differenced = predictor == PREDICTOR_HORIZONTAL && kind == Kind::Rgb8 && planes == 1;
    return !differenced || TIFFSetField(handle, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
}

bool TiffLayout::ReadGrey(int photometric) {
    if (samples != 1) return false;
    whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
    if (bits == 16) {
        kind = Kind::Grey16;
        return true;
    }
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return false;
    // Each level's grey, spread evenly from black to white.
    const int top = (1 << bits) - 1;
    for (int level = 0; level <= top; ++level) {
        const int grey = level * 255 / top;
        table[size_t(level)] =
            whiteIsZero ? qRgb(255 - grey, 255 - grey, 255 - grey) : qRgb(grey, grey, grey);
    }
    kind = Kind::Indexed;
    return true;
}

bool TiffLayout::ReadPalette(TIFF* handle) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (samples != 1 || (bits != 1 && bits != 2 && bits != 4 && bits != 8) ||
        !TIFFGetField(handle, TIFFTAG_COLORMAP, &red, &green, &blue))
        return false;
    const size_t entries = size_t(1) << bits;
    // Some writers store 8-bit colours in the 16-bit entries; a map with
    // no entry above 255 is taken for one, as libtiff's own reading takes
    // it. Others keep the high byte, as libtiff does.
    bool eightBit = true;
    for (size_t i = 0; i < entries; ++i)
        eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const int shift = eightBit ? 0 : 8;
    for (size_t i = 0; i < entries; ++i)
        table[i] = qRgb(red[i] >> shift, green[i] >> shift, blue[i] >> shift);
    kind = Kind::Indexed;
    return true;
}

bool TiffLayout::ReadRgb(TIFF* handle) {
    if (samples < 3 || (bits != 8 && bits != 16)) return false;
    kind = bits == 8 ? Kind::Rgb8 : Kind::Rgb16;
    if (samples == 3) return true;
    uint16_t extras = 0;
    uint16_t* extraKinds = nullptr;
    // More samples than colours that don't say what they are: left to the
    // readers.
    if (!TIFFGetField(handle, TIFFTAG_EXTRASAMPLES, &extras, &extraKinds) || extras == 0 ||
        !extraKinds)
        return false;
    // An unspecified fourth sample is taken for straight alpha, as the
    // image readers take it: writers that meant alpha have left it so.
    alpha = 3;
    if (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA) {
        alphaKind = RowShrinker::Alpha::Premultiplied;
        if (bits == 16) kind = Kind::Rgb16Premultiplied;
    } else {
        // 16-bit samples are premultiplied as they become QRgb.
        alphaKind = bits == 8 ? RowShrinker::Alpha::Straight : RowShrinker::Alpha::Premultiplied;
    }
    return true;
}

// Where the samples lie: strips or tiles, each decoded whole into rows of
// whole bytes.
DecodeOutcome TiffLayout::ReadPieces(TIFF* handle) {
    const int planeBits = bits * samples / planes;
    planeRowBytes = (std::uint64_t(size.width()) * std::uint64_t(planeBits) + 7) / 8;
    if (TIFFScanlineSize64(handle) != planeRowBytes) return DecodeOutcome::Failed;
    tiled = TIFFIsTiled(handle);
    uint32_t width = uint32_t(size.width()), rows = 0;
    std::uint64_t pieces = 0;
    if (tiled) {
        if (!TIFFGetField(handle, TIFFTAG_TILEWIDTH, &width) ||
            !TIFFGetField(handle, TIFFTAG_TILELENGTH, &rows) || width == 0 || rows == 0)
            return DecodeOutcome::Failed;
        pieceRowBytes = TIFFTileRowSize64(handle);
        pieceBytes = TIFFTileSize64(handle);
        // A tile's rows start on whole bytes: a row of tiles is their rows
        // side by side only where a tile's width fills whole bytes, as the
        // multiples of 16 it must be do.
        if (pieceRowBytes * 8 != std::uint64_t(width) * std::uint64_t(planeBits))
            return DecodeOutcome::Declined;
        across = PiecesFor(size.width(), width);
        down = PiecesFor(size.height(), rows);
        pieces = TIFFNumberOfTiles(handle);
    } else {
        rows = std::min(Field<uint32_t>(handle, TIFFTAG_ROWSPERSTRIP, uint32_t(size.height())),
                        uint32_t(size.height()));
        if (rows == 0) return DecodeOutcome::Failed;
        pieceRowBytes = planeRowBytes;
        pieceBytes = TIFFStripSize64(handle);
        down = PiecesFor(size.height(), rows);
        pieces = TIFFNumberOfStrips(handle);
    }
    pieceWidth = int(std::min<uint32_t>(width, uint32_t(std::numeric_limits<int>::max())));
    pieceRows = int(std::min<uint32_t>(rows, uint32_t(std::numeric_limits<int>::max())));
    if (pieceBytes != pieceRowBytes * rows ||
        pieces != std::uint64_t(across) * std::uint64_t(down) * std::uint64_t(planes))
        return DecodeOutcome::Failed;
    if (tiled && pieceBytes * std::uint64_t(across) * std::uint64_t(planes) > MaxBand)
        return DecodeOutcome::Declined;
    return DecodeOutcome::Decoded;
}
