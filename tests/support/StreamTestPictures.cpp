/*
 * Writes the pictures that the stream decoding tests read, as PNG, JPEG and TIFF, through the
 * project's file writers, which take pixel rows from RowSource callbacks. Noise hashes a pixel's
 * position and channel into a repeatable value, so each run writes the same files. WritePicture
 * dispatches on the TestPicture variant to a writer per format. The functions after it write large
 * chart pictures, damage files in named ways, patch one TIFF tag in place, and pad a JPEG's scan
 * data with fill bytes.
 */
#include "StreamTestPictures.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>

#include "JpegFileWriter.h"
#include "PictureFiles.h"
#include "PngFileWriter.h"
#include "TiffFileWriter.h"

namespace StreamTestPictures {

quint32 Noise(int x, int y, int channel) {
    // A multiply-and-xor hash of position and channel; channel + 1 keeps channel 0 from vanishing
    // in the product.
    quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ quint32(channel + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Below 8 bits only the first channel's noise is written, packed from the top bit down. With 2
// bits, pixel 5 starts at bit 10, so it lands in byte 1 shifted left by 8 - 2 - 2 = 4.
RowSource NoiseRows(int width, int channels, int bits, int alphaAt) {
    return [=](int y, uchar* out) {
        if (bits < 8) {
            // The row is zeroed first because samples are ORed in; the size rounds up to whole
            // bytes.
            std::fill_n(out, (width * channels * bits + 7) / 8, uchar(0));
            for (int x = 0; x < width; ++x) {
                const int bit = x * bits;
                out[bit / 8] |= uchar((Noise(x, y, 0) & ((1 << bits) - 1)) << (8 - bits - bit % 8));
            }
            return;
        }
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                quint32 value = Noise(x, y, c);
                if (c == alphaAt) {
                    const quint32 full = bits == 16 ? 0xFFFF : 0xFF;
                    // The alpha sample is 0, full or value >> 8 in about equal shares, giving
                    // transparent, opaque and partial pixels.
                    value = value % 3 == 0 ? 0 : value % 3 == 1 ? full : value >> 8;
                }
                // 16-bit samples are stored in the machine's byte order.
                if (bits == 16)
                    reinterpret_cast<quint16*>(out)[x * channels + c] = quint16(value);
                else
                    out[x * channels + c] = uchar(value);
            }
    };
}

// Alpha cycles by index: entry 0 is transparent, entry 1 opaque, entry 2 at 99, then the cycle
// repeats.
std::vector<QRgb> NoisePalette(int count) {
    std::vector<QRgb> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back(qRgba(int(Noise(i, 0, 1) & 0xFF), int(Noise(i, 0, 2) & 0xFF),
                                int(Noise(i, 0, 3) & 0xFF),
                                i % 3 == 0   ? 0
                                : i % 3 == 1 ? 255
                                             : 99));
    return palette;
}

namespace {

// explicitAlpha: a transparent colour written instead as an alpha channel
// that says the same.
bool WritePng(const PngPicture& picture, const QString& path, bool explicitAlpha) {
    const int w = kSmall.width();
    const int bits = picture.bits;
    const bool palette = picture.colour == PNG_COLOR_TYPE_PALETTE;
    const bool alpha = picture.colour & PNG_COLOR_MASK_ALPHA;
    // Palette and grey take one sample, colour takes three, and alpha adds one: RGBA gives 4 and
    // grey with alpha gives 2.
    const int channels =
        (palette || !(picture.colour & PNG_COLOR_MASK_COLOR) ? 1 : 3) + (alpha ? 1 : 0);
    PngFileWriter writer;
    writer.ColourType = picture.colour;
    writer.BitDepth = bits;
    RowSource source = NoiseRows(w, channels, bits, alpha ? channels - 1 : -1);
    if (palette) {
        writer.Palette = NoisePalette(1 << bits);
        // An 8-bit palette row takes each pixel's low byte of Noise as its index into the 256
        // entries.
        if (bits == 8)
            source = [w](int y, uchar* out) {
                for (int x = 0; x < w; ++x) out[x] = uchar(Noise(x, y, 0));
            };
    }
    if (picture.transparentColour) {
        // The colour at every fifth pixel of each row, noise between.
        writer.TransparentColour = true;
        const quint32 full = bits == 16 ? 0xFFFF : 0xFF;
        // Only the first sample differs between depths, because 0x1234 would not fit a byte; grey
        // uses colour[0] alone.
        const quint16 colour[3] = {quint16(bits == 8 ? 0x34 : 0x1234), 0x56, 0x78};
        std::copy_n(colour, 3, writer.Transparent);
        RowSource noise = source;
        auto put = [bits](uchar* out, int at, quint32 value) {
            if (bits == 16)
                reinterpret_cast<quint16*>(out)[at] = quint16(value);
            else
                out[at] = uchar(value);
        };
        // Pixels 0, 5, 10 and so on are forced to the transparent colour; the noise between them
        // may match it by chance.
        source = [=](int y, uchar* out) {
            noise(y, out);
            for (int x = 0; x < w; x += 5)
                for (int c = 0; c < channels; ++c) put(out, x * channels + c, colour[c]);
        };
        if (explicitAlpha) {
            writer.TransparentColour = false;
            writer.ColourType |= PNG_COLOR_MASK_ALPHA;
            RowSource opaque = source;
            // The opaque row is built in a buffer of w * channels 16-bit samples, room enough for
            // either depth, then copied out with one more sample per pixel. For 8-bit RGB, a pixel
            // of (0x34, 0x56, 0x78) gets alpha 0 and every other pixel gets full.
            source = [=](int y, uchar* out) {
                std::vector<quint16> samples(size_t(w * channels));
                opaque(y, reinterpret_cast<uchar*>(samples.data()));
                const auto* bytes = reinterpret_cast<const uchar*>(samples.data());
                for (int x = 0; x < w; ++x) {
                    for (int c = 0; c < channels; ++c)
                        put(out, x * (channels + 1) + c,
                            bits == 16 ? samples[size_t(x * channels + c)]
                                       : bytes[x * channels + c]);
                    bool transparent = true;
                    for (int c = 0; c < channels; ++c)
                        transparent &= (bits == 16 ? samples[size_t(x * channels + c)]
                                                   : bytes[x * channels + c]) == colour[c];
                    put(out, x * (channels + 1) + channels, transparent ? 0 : full);
                }
            };
        }
    }
    writer.Interlaced = picture.interlaced;
    return writer.Write(path, kSmall, source);
}

bool WriteJpeg(const JpegPicture& picture, const QString& path) {
    JpegFileWriter writer;
    writer.Input = picture.input;
    writer.Progressive = picture.progressive;
    writer.FullChroma = picture.fullChroma;
    // A RestartRows of 1 asks for restart markers after every row.
    writer.RestartRows = picture.restartMarkers ? 1 : 0;
    // Grey takes one sample, CMYK four, and every other input three.
    const int channels = picture.input == JCS_GRAYSCALE ? 1 : picture.input == JCS_CMYK ? 4 : 3;
    return writer.Write(path, kSmall, NoiseRows(kSmall.width(), channels, 8));
}

bool WriteTiff(const TiffPicture& picture, const QString& path) {
    const int w = picture.size.width();
    const bool colour =
        picture.photometric == PHOTOMETRIC_RGB || picture.photometric == PHOTOMETRIC_YCBCR;
    const int inks = picture.photometric == PHOTOMETRIC_SEPARATED ? 4 : 1;
    const int channels = (colour ? 3 : inks) + (picture.extraSample >= 0 ? 1 : 0);
    // Only these two extra-sample kinds are alpha; any other extra sample stays plain noise.
    const bool alpha = picture.extraSample == EXTRASAMPLE_ASSOCALPHA ||
                       picture.extraSample == EXTRASAMPLE_UNASSALPHA;
    TiffFileWriter writer;
    writer.Photometric = picture.photometric;
    writer.BitsPerSample = picture.bits;
    writer.SamplesPerPixel = channels;
    writer.ExtraSample = picture.extraSample;
    writer.Compression = picture.compression;
    writer.Predictor = picture.predictor;
    writer.Group3Options = picture.group3Options;
    writer.RowsPerStrip = picture.rowsPerStrip;
    // A tile side of 0 means strips.
    writer.TileSide = picture.tiled ? picture.tileSide : 0;
    writer.SeparatePlanes = picture.separatePlanes;
    writer.BigTiff = picture.bigTiff;
    writer.GeoTags = picture.geoTags;
    if (picture.photometric == PHOTOMETRIC_PALETTE) writer.Palette = NoisePalette(256);
    const RowSource noise = NoiseRows(w, channels, picture.bits, alpha ? channels - 1 : -1);
    if (!picture.twoPages) return writer.Write(path, picture.size, noise);
    // The second page is plain black: only the first may show.
    const int rowBytes = (w * channels * picture.bits + 7) / 8;
    const RowSource black = [=](int, uchar* out) { std::fill_n(out, rowBytes, 0); };
    return writer.Write(path, picture.size, {noise, black});
}

}  // namespace

bool WritePicture(const TestPicture& picture, const QString& path, bool explicitAlpha) {
    if (const auto* png = std::get_if<PngPicture>(&picture))
        return WritePng(*png, path, explicitAlpha);
    if (const auto* jpeg = std::get_if<JpegPicture>(&picture)) return WriteJpeg(*jpeg, path);
    // Anything not PNG or JPEG is taken as TIFF.
    return WriteTiff(std::get<TiffPicture>(picture), path);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

RowSource ChartRows(int width, int channels) {
    // A triangle wave over a period of 510: 300 gives 45, and 600 gives 165.
    auto wave = [](int v) { return qAbs(v % 510 - 255); };
    return [=](int y, uchar* out) {
        for (int x = 0; x < width; ++x) {
            // grain adds 0 to 8 to each shade, and min keeps the sum at most 255.
            const int grain = int(Noise(x, y, 7) % 9);
            const int shade[3] = {std::min(255, wave(x / 37) + grain),
                                  std::min(255, wave(y / 3) + grain),
                                  std::min(255, wave((x + y) / 53) + grain)};
            // Channel c takes shade[c % 3], so a fourth CMYK channel repeats the first shade.
            for (int c = 0; c < channels; ++c) out[x * channels + c] = uchar(shade[c % 3]);
        }
    };
}

bool WriteLarge(const QString& format, const QString& path, QSize size) {
    if (format == "PNG") {
        PngFileWriter writer;
        writer.Level = 1;
        return writer.Write(path, size, ChartRows(size.width(), 3));
    }
    if (format == "JPEG") return JpegFileWriter().Write(path, size, ChartRows(size.width(), 3));
    // Every format other than PNG and JPEG is written as TIFF with 8-row strips.
    TiffFileWriter writer;
    writer.RowsPerStrip = 8;
    return writer.Write(path, size, ChartRows(size.width(), 3));
}

bool PatchTiffTag(QByteArray& bytes, quint16 tag, quint32 value) {
    if (bytes.size() < 8) return false;
    // Reads the file as little-endian classic TIFF: the first directory's offset sits at byte 4,
    // and the directory starts with a 2-byte entry count.
    const qsizetype directory = qFromLittleEndian<quint32>(bytes.constData() + 4);
    if (directory + 2 > bytes.size()) return false;
    const int count = qFromLittleEndian<quint16>(bytes.constData() + directory);
    for (int i = 0; i < count; ++i) {
        // Entries are 12 bytes each: tag, type, count, then the value field at offset 8. The new
        // value is written into that field, which holds the value itself only when it fits in four
        // bytes.
        char* entry = bytes.data() + directory + 2 + 12 * i;
        if (entry + 12 > bytes.constData() + bytes.size()) return false;
        if (qFromLittleEndian<quint16>(entry) != tag) continue;
        const quint16 type = qFromLittleEndian<quint16>(entry + 2);
        // A SHORT value takes the first two bytes of the field.
        if (type == TIFF_SHORT)
            qToLittleEndian<quint16>(quint16(value), entry + 8);
        else
            qToLittleEndian<quint32>(value, entry + 8);
        return true;
    }
    return false;
}

QByteArray Damaged(const QString& kind, const QByteArray& bytes) {
    // Any kind not listed here gives an empty array.
    if (kind == "header only") return bytes.left(40);
    // The size is multiplied before dividing: 1000 bytes cut at 30% keep 300.
    if (kind == "cut at 30%") return bytes.left(bytes.size() * 3 / 10);
    if (kind == "cut at 60%") return bytes.left(bytes.size() * 6 / 10);
    if (kind == "cut at 90%") return bytes.left(bytes.size() * 9 / 10);
    // Every row there, the end chunk (12 bytes) or marker (2) gone.
    if (kind == "no end chunk") return bytes.chopped(12);
    if (kind == "no end marker") return bytes.chopped(2);
    if (kind == "a block of zeros in the middle") {
        QByteArray damaged = bytes;
        // Zeroes 64 bytes from the midpoint on, which needs a file of at least 128 bytes.
        std::fill_n(damaged.data() + damaged.size() / 2, 64, '\0');
        return damaged;
    }
    return {};
}

QByteArray WithFillBytes(const QByteArray& file, double from) {
    // Finds the first start-of-scan marker; its big-endian length counts its own two bytes but not
    // the marker, so the scan data starts at scan + 2 + length.
    const qsizetype scan = file.indexOf("\xFF\xDA");
    if (scan < 0 || scan + 4 > file.size()) return {};
    const qsizetype data = scan + 2 + (uchar(file[scan + 2]) << 8 | uchar(file[scan + 3]));
    // from is the share of scan data to leave untouched: with the data at 614 in a 10000-byte
    // file, 0.5 gives 614 + 4693 = 5307.
    const auto first = data + qsizetype(from * double(file.size() - data));
    QByteArray filled = file.first(first);
    for (qsizetype at = first; at < file.size(); ++at) {
        // Three extra 0xFF go before every 0xFF from that point on, as JPEG fill bytes.
        if (uchar(file[at]) == 0xFF) filled.append(3, char(0xFF));
        filled.append(file[at]);
    }
    return filled;
}

bool WriteCutJpeg(const CutJpeg& picture, const QString& path) {
    JpegFileWriter writer;
    writer.Input = picture.input;
    writer.FullChroma = picture.fullChroma;
    writer.OptimizedTables = picture.optimizedTables;
    writer.Progressive = picture.progressive;
    writer.RestartRows = picture.restartRows;
    const int channels = picture.input == JCS_GRAYSCALE ? 1 : picture.input == JCS_CMYK ? 4 : 3;
    const int width = picture.size.width();
    if (!writer.Write(path, picture.size,
                      picture.chart ? ChartRows(width, channels) : NoiseRows(width, channels, 8)))
        return false;
    // Without fill bytes the file stays as written; with them it is rewritten with fill bytes from
    // the very start of the scan data.
    return !picture.fillBytes || PictureFiles::WriteBytes(path, WithFillBytes(ReadAll(path), 0));
}

}  // namespace StreamTestPictures
