/*
 * Builds picture files for tests and reports how loading them ends. Halves draws a red and blue
 * picture, Write and WriteBytes save a picture or raw bytes, and HeaderOnlyPng assembles a PNG by
 * hand from chunks whose length and CRC come from Chunk; WithChunk then splices one more chunk in
 * after the header. Load turns the two exceptions LoadFromFile may throw into an Outcome.
 * LoadMutated feeds Load many randomly damaged copies through one file path, adds to the caller's
 * Mutations counts, and stops at the first result that is neither a load within
 * PictureSize::MaxSide nor an EBitmapLoadingFailed.
 */
#include "PictureFiles.h"

#include <zlib.h>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>

#include "ProcessStatus.h"
#include "framework/core/Exception.h"
#include "framework/stock/TBitmap.h"
#include "picture/inspect/PictureSize.h"

namespace PictureFiles {

QString DataDir() {
    // TIDEMARK_TEST_DATA must expand to a string literal, because QStringLiteral accepts nothing
    // else.
    return QStringLiteral(TIDEMARK_TEST_DATA);
}

QString CacheDir() {
    const QString dir = QStringLiteral(TIDEMARK_TEST_CACHE);
    // mkpath makes every missing parent and also succeeds when the directory exists; its result is
    // not checked, so the path comes back either way.
    QDir().mkpath(dir);
    return dir;
}

QImage Halves(QSize size, QImage::Format format) {
    if (format == QImage::Format_Indexed8) {
        // Two palette entries, made row by row: huge pictures stay cheap.
        QImage image(size, format);
        image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
        // Integer division puts an odd width's extra column on the blue side: for width 5, columns
        // 0 and 1 hold index 0 (red) and columns 2 to 4 hold index 1 (blue).
        const int half = size.width() / 2;
        for (int y = 0; y < size.height(); ++y) {
            uchar* row = image.scanLine(y);
            std::fill(row, row + half, uchar(0));
            std::fill(row + half, row + size.width(), uchar(1));
        }
        return image;
    }
    // Every other format is painted in RGB32 and then converted, so it gets the same split as the
    // indexed case: for width 5, fillRect covers the two columns 0 and 1.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), QColor(255, 0, 0));
    return image.convertToFormat(format);
}

bool Write(const QString& path, const QImage& image, const char* format, int quality) {
    QImageWriter writer(path, format);
    // A negative quality leaves the writer's own default in place.
    if (quality >= 0) writer.setQuality(quality);
    return writer.write(image);
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as failure, just like a file that does not open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

namespace {

// Lays out a PNG chunk: a 4-byte big-endian length of the data alone, the type, the data, then a
// CRC-32 over type and data but not the length. Empty IEND data gives 12 bytes: 00 00 00 00,
// "IEND", CRC.
QByteArray Chunk(const QByteArray& type, const QByteArray& data) {
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = type + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
        crc.data());
    return chunk + crc;
}

}  // namespace

QByteArray HeaderOnlyPng(QSize declared, bool interlaced) {
    // IHDR body: width, height, bit depth, colour type, then compression, filter and interlace
    // bytes. Bytes 10 and 11 stay 0, the only defined compression and filter methods, and
    // interlace 1 selects Adam7.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(declared.width()), header.data());
    qToBigEndian<quint32>(quint32(declared.height()), header.data() + 4);
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    header[12] = interlaced ? 1 : 0;
    // A few bytes of pixel data, so that readers find a well-formed start.
    const QByteArray pixels = qCompress(QByteArray(64, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", pixels) +
           Chunk("IEND", {});
}

QByteArray WithChunk(const QByteArray& png, const QByteArray& type, const QByteArray& data) {
    // 8 signature bytes, plus 4 length, 4 type, 13 data and 4 CRC bytes of IHDR, gives 33. The
    // input must therefore open with a 13-byte IHDR, as HeaderOnlyPng's output does.
    const int afterHeader = 8 + 4 + 4 + 13 + 4;
    return png.left(afterHeader) + Chunk(type, data) + png.mid(afterHeader);
}

qint64 PeakVirtualMemory() {
    // A negative value from KiB is passed on as -1; otherwise it is converted to bytes, so 2048
    // KiB becomes 2,097,152.
    const qint64 kib = ProcessStatus::KiB("VmPeak:");
    return kib < 0 ? -1 : kib * 1024;
}

// Success returns an empty failure. Only these two exception types are caught; any other escapes
// to the caller.
Outcome Load(TBitmap& bitmap, const QString& path) {
    try {
        bitmap.LoadFromFile(path);
        return {};
    } catch (const EFOpenError& e) {
        return {QStringLiteral("EFOpenError"), e.Message()};
    } catch (const EBitmapLoadingFailed& e) {
        return {QStringLiteral("EBitmapLoadingFailed"), e.Message()};
    }
}

namespace {

// bytes arrives as a copy, so the caller's original stays intact. bounded(4) yields 0 to 3, giving
// 1 to 4 changes, and each position is drawn from the current size, which a cut may have shrunk.
QByteArray Damaged(QByteArray bytes, QRandomGenerator& random) {
    const int changes = 1 + int(random.bounded(4));
    for (int i = 0; i < changes && !bytes.isEmpty(); ++i) {
        const int at = int(random.bounded(int(bytes.size())));
        switch (random.bounded(4)) {
            case 0:  // a random byte
                bytes[at] = char(random.bounded(256));
                break;
            case 1:  // a large number, as a lying size or offset would be
                for (int b = 0; b < 4 && at + b < bytes.size(); ++b)
                    bytes[at + b] = char(b == 0 ? 0x7F : 0xFF);
                break;
            case 2:  // cut short
                // at can be 0, which empties the copy and ends the loop early.
                bytes.truncate(at);
                break;
            default:  // a bit flipped
                // Flips one of the eight bits of that byte.
                bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
                break;
        }
    }
    return bytes;
}

}  // namespace

QString LoadMutated(const QByteArray& original, const QString& path, int copies,
                    QRandomGenerator& random, Mutations& counts) {
    // Every copy overwrites the same path and loads into a fresh TBitmap, so nothing carries over
    // from one copy to the next except the counts.
    for (int copy = 0; copy < copies; ++copy) {
        if (!WriteBytes(path, Damaged(original, random))) return QStringLiteral("not written");
        TBitmap bitmap;
        const Outcome outcome = Load(bitmap, path);
        if (outcome.failure.isEmpty()) {
            ++counts.loaded;
            if (bitmap.Width() > PictureSize::MaxSide || bitmap.Height() > PictureSize::MaxSide)
                return QStringLiteral("loaded at %1 x %2").arg(bitmap.Width()).arg(bitmap.Height());
        } else {
            ++counts.failed;
            // An EFOpenError is counted as failed before its message is returned.
            if (outcome.failure != QStringLiteral("EBitmapLoadingFailed")) return outcome.message;
        }
    }
    return {};
}

}  // namespace PictureFiles
