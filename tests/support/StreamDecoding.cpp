#include "StreamDecoding.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QThread>
#include <QtEndian>
#include <algorithm>

#include "picture/StreamFormat.h"
#include "picture/inspect/PictureFormat.h"
#include "picture/jpeg/PipelinedJpegDecoder.h"

namespace StreamDecoding {

QImage FromReaders(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    image.setColorSpace(QColorSpace());
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

const StreamFormat* FormatOf(QIODevice& device) {
    return StreamFormat::Of(PictureFormat::Recognise(device.peek(PictureFormat::HeadSize)));
}

StreamOutcome Streamed(QIODevice& device) {
    const StreamFormat* format = FormatOf(device);
    return format ? format->decode(device) : StreamOutcome::Decline();
}

StreamOutcome Streamed(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return Streamed(file);
}

Piped Pipelined(QIODevice& device) {
    Piped piped;
    QThread* const decoding = QThread::currentThread();
    const DecodeProgress watch = [&piped, decoding](qint64 position, qint64) {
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

int ThreadCount() {
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

QByteArray IdatStream(const QByteArray& png) {
    QByteArray stream;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (length > png.size() - at - 12) break;
        if (png.mid(at + 4, 4) == "IDAT") stream += png.mid(at + 8, length);
        at += 12 + length;
    }
    return stream;
}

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
        cut.mostTold = std::max(cut.mostTold, position);
    };
    PipelinedJpegDecoder decoder(file, watch,
                                 {.leastBytes = 0, .upperShare = upperShare, .upperWaits = true});
    cut.piped.outcome = decoder.Decode();
    cut.wasSplit = decoder.WasSplit();
    return cut;
}

}  // namespace StreamDecoding
