#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "picture/pipeline/DecodeOutcome.h"
#include "picture/png/StreamInflater.h"

class QIODevice;
struct StreamFormat;

// The decoders that take files row by row, driven as the tests compare
// them: with each other, with the image readers, and with how they tell
// their progress.
namespace StreamDecoding {

// The picture the image readers make of a file, finished as loading does.
QImage FromReaders(const QString& path);
// The picture libtiff's own RGBA reading makes of a TIFF file's first page
// (TIFFReadRGBAImageOriented, top row first), premultiplied as it gives
// it; null when libtiff can't read it.
QImage FromLibtiff(const QString& path);

// The entry of the format the device holds, null for the image readers'.
const StreamFormat* FormatOf(QIODevice& device);
// What the decoder on this thread alone makes of a device or a file.
StreamOutcome Streamed(QIODevice& device);
StreamOutcome Streamed(const QString& path);

// What the decoders on two cores make of a file, and how they told the
// progress: only ever on the thread that decodes, which paints it.
struct Piped {
    StreamOutcome outcome;
    bool toldOnThisThreadOnly = true;
    qint64 lastTold = -1;
};
Piped Pipelined(QIODevice& device);
Piped Pipelined(const QString& path);

// A decoder that cuts any picture it can, at the given share of its data,
// and how it told the progress: on this thread, never past the end.
struct Cut {
    Piped piped;
    bool wasSplit = false;
    qint64 mostTold = -1;
};
Cut DecodeCut(const QString& path, double upperShare);

// The zlib stream of a PNG file: its IDAT chunks' data in order.
QByteArray IdatStream(const QByteArray& png);
struct Inflated {
    StreamInflater::Result result = StreamInflater::Result::Refused;
    QByteArray bytes;
    bool inBounds = true;  // no call moved a pointer outside its buffer
};
Inflated InflateAll(const QByteArray& stream, StreamInflater::Engine engine);

}  // namespace StreamDecoding
