/*
 * Decodes test pictures by several routes so that tests can compare them: Qt's image readers,
 * libtiff's RGBA reader, and the stream decoders chosen by sniffing a file's head. Streamed runs a
 * format's decode on the calling thread. Pipelined and DecodeCut pass a progress callback that
 * records the last position and whether every call came on the thread that started decoding.
 * IdatStream pulls a PNG's zlib data out of its chunks, and InflateAll inflates it in 4 KiB pieces
 * while checking that the inflater keeps its pointers within bounds.
 */
#include "StreamDecoding.h"

#include <tiffio.h>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cstdarg>
#include <memory>
#include <vector>

#include "picture/StreamFormat.h"
#include "picture/inspect/PictureFormat.h"
#include "picture/jpeg/PipelinedJpegDecoder.h"

namespace StreamDecoding {

QImage FromReaders(const QString& path) {
    QImageReader reader(path);
    // Orientation metadata is ignored and the colour space is dropped without converting pixels,
    // so the result holds the stored samples in premultiplied ARGB32, the format the other routes
    // produce.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    image.setColorSpace(QColorSpace());
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

namespace {

// Ignores every message; returning nonzero keeps libtiff from passing the message on to its global
// handlers.
int QuietTiff(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

}  // namespace

QImage FromLibtiff(const QString& path) {
    // The deleters release the options and the TIFF handle on every return path.
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), QuietTiff, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), QuietTiff, nullptr);
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(
        TIFFOpenExt(QFile::encodeName(path).constData(), "r", options.get()), TIFFClose);
    uint32_t width = 0, height = 0;
    if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return {};
    // The product is taken in size_t so that large sides cannot overflow int: 100 by 50 gives 5000
    // packed pixels.
    std::vector<uint32_t> raster(size_t(width) * height);
    // ORIENTATION_TOPLEFT delivers the top row first, and the final 0 tells libtiff not to stop at
    // the first error.
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT,
                                   0))
        return {};
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint32_t* in = raster.data() + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x)
            out[x] = qRgba(int(TIFFGetR(in[x])), int(TIFFGetG(in[x])), int(TIFFGetB(in[x])),
                           int(TIFFGetA(in[x])));
    }
    return image;
}

const StreamFormat* FormatOf(QIODevice& device) {
    // peek does not consume, so the chosen decoder still reads the device from its start.
    return StreamFormat::Of(PictureFormat::Recognise(device.peek(PictureFormat::HeadSize)));
}

StreamOutcome Streamed(QIODevice& device) {
    const StreamFormat* format = FormatOf(device);
    return format ? format->decode(device) : StreamOutcome::Decline();
}

StreamOutcome Streamed(const QString& path) {
    QFile file(path);
    // A file that will not open gives a default StreamOutcome rather than a Decline.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return Streamed(file);
}

Piped Pipelined(QIODevice& device) {
    Piped piped;
    QThread* const decoding = QThread::currentThread();
    const DecodeProgress watch = [&piped, decoding](qint64 position, qint64) {
        // The &= means one call from another thread leaves the flag false for good; the decoding
        // thread is captured before decoding starts.
        piped.toldOnThisThreadOnly &= QThread::currentThread() == decoding;
        piped.lastTold = position;
    };
    const StreamFormat* format = FormatOf(device);
    piped.outcome = format ? format->decodePipelined(device, watch) : StreamOutcome::Decline();
    return piped;
}

Piped Pipelined(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return Pipelined(file);
}

QByteArray IdatStream(const QByteArray& png) {
    QByteArray stream;
    // Chunks are walked from offset 8, just past the signature, each taking 12 bytes plus its
    // length: IHDR at 8 with length 13 puts the next chunk at 33.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        // Comparing against the bytes left, rather than adding to at, keeps a huge declared length
        // from overflowing; such a chunk ends the walk.
        if (length > png.size() - at - 12) break;
        if (png.mid(at + 4, 4) == "IDAT") stream += png.mid(at + 8, length);
        at += 12 + length;
    }
    return stream;
}

// Calls Inflate until it returns anything but Going, or until two calls in a row neither take
// input nor give output. Every call must move each pointer exactly as far as its count changed and
// stay inside its buffer; otherwise inBounds turns false and the loop stops.
Inflated InflateAll(const QByteArray& stream, StreamInflater::Engine engine) {
    StreamInflater inflater(engine);
    Inflated inflated;
    if (!inflater.IsReady()) return inflated;
    const auto* in = reinterpret_cast<const std::uint8_t*>(stream.constData());
    std::size_t left = std::size_t(stream.size());
    std::uint8_t piece[4096];
    for (int stalled = 0; stalled < 2;) {
        std::uint8_t* out = piece;
        std::size_t room = sizeof piece;
        const std::size_t before = left;
        const std::uint8_t* const inBefore = in;
        inflated.result = inflater.Inflate(in, left, out, room);
        if (left > before || in < inBefore || in - inBefore != std::ptrdiff_t(before - left) ||
            out < piece || room > sizeof piece ||
            out - piece != std::ptrdiff_t(sizeof piece - room)) {
            inflated.inBounds = false;
            break;
        }
        inflated.bytes.append(reinterpret_cast<const char*>(piece), qsizetype(out - piece));
        if (inflated.result != StreamInflater::Result::Going) break;
        // Any progress resets the count, so only a second consecutive idle call ends the loop, and
        // the result then stays Going.
        stalled = left == before && room == sizeof piece ? stalled + 1 : 0;
    }
    return inflated;
}

Cut DecodeCut(const QString& path, double upperShare) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    Cut cut;
    QThread* const decoding = QThread::currentThread();
    const DecodeProgress watch = [&cut, decoding](qint64 position, qint64) {
        cut.piped.toldOnThisThreadOnly &= QThread::currentThread() == decoding;
        cut.piped.lastTold = position;
        // mostTold keeps the largest position reported, whatever order the reports arrive in.
        cut.mostTold = std::max(cut.mostTold, position);
    };
    // leastBytes of 0 lets the decoder split a picture of any size at upperShare of its data.
    PipelinedJpegDecoder decoder(file, watch,
                                 {.leastBytes = 0, .upperShare = upperShare, .upperWaits = true});
    cut.piped.outcome = decoder.Decode();
    cut.wasSplit = decoder.WasSplit();
    return cut;
}

}  // namespace StreamDecoding
