/*
 * Builds a BSB/KAP chart as a text header and then one row at a time, writing each piece as soon
 * as it is made, so only one row of indexes and its encoded bytes are ever held. The header comes
 * first, then each row's number and runs, then, when RowIndex is set, a table of big-endian row
 * offsets closed by the table's own offset. Offsets are counted before the NO1 shift, which
 * changes no byte count, so they are positions in the file as written. Write fails when any write
 * fails or the row data reaches past what 32 bits can hold.
 */
#include "KapFileWriter.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace {

// A number base 128, most significant first, bit 7 on every byte but the
// last; at least `least` bytes.
void AppendNumber(QByteArray& out, quint64 number, int least = 1) {
    // Counts the 7-bit groups the number needs, up to ten for 64 bits: 300 needs two, written as
    // 0x82 then 0x2C.
    int bytes = 1;
    while (bytes < 10 && (number >> (7 * bytes)) != 0) ++bytes;
    bytes = std::max(bytes, least);
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char(((number >> (7 * i)) & 0x7F) | (i > 0 ? 0x80 : 0)));
}

void AppendBigEndian32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// The 9 is added modulo 256, so 0xF8 becomes 0x01; lengths never change, which keeps the offsets
// counted before the shift valid.
void Shift(QByteArray& bytes, bool no1) {
    if (no1)
        for (char& c : bytes) c = char(uchar(c) + 9);
}

}  // namespace

QByteArray KapFileWriter::Header(QSize size) const {
    const QByteArray end = CrLf ? "\r\n" : "\n";
    // Only the declared height grows; Write still writes size.height() rows and index entries.
    const int height = size.height() + (HeightOneMore ? 1 : 0);
    QByteArray text = "! A chart written by Tidemark's tests" + end;
    text += "VER/" + QByteArray::number(Version, 'f', 1) + end;
    if (Nos)
        text += "NOS/NA=TEST CHART,NU=1,RA=0,0," + QByteArray::number(size.width()) + ',' +
                QByteArray::number(height) + end;
    else
        // The size on a line that goes on from the record's first.
        text += "BSB/NA=TEST CHART,NU=1" + end + "    RA=" + QByteArray::number(size.width()) +
                ',' + QByteArray::number(height) + ",DU=254" + end;
    text += "KNP/SC=25000,GD=WGS84,PR=MERCATOR" + end + "    PP=50.0,PI=UNKNOWN" + end;
    for (const QByteArray& record : Records) text += record + end;
    for (const auto& [index, colour] : Palette)
        text += "RGB/" + QByteArray::number(index) + ',' + QByteArray::number(qRed(colour)) + ',' +
                QByteArray::number(qGreen(colour)) + ',' + QByteArray::number(qBlue(colour)) + end;
    // A night palette, which the readers leave out.
    for (const auto& [index, colour] : Palette)
        text += "NGT/" + QByteArray::number(index) + ",1,2,3" + end;
    text += "IFM/" + QByteArray::number(BitsPerPixel) + end;
    // The Ctrl-Z ends the text; the NUL and a byte giving the bit depth come after any extra bytes
    // and close the header.
    text += '\x1a';
    if (!BeforeData.isEmpty()) text += BeforeData + '\x1a';
    text += '\0';
    text += char(BitsPerPixel);
    return text;
}

QByteArray KapFileWriter::Runs(const uchar* indexes, int width) const {
    QByteArray out;
    // A run's first byte has bit 7 as the "more bytes" flag, the index in the BitsPerPixel bits
    // below it and the count's top in the lowest countBits; at 7 bits the whole count goes in the
    // bytes after.
    const int countBits = 7 - BitsPerPixel;
    for (int x = 0; x < width;) {
        int end = x + 1;
        while (end < width && indexes[end] == indexes[x]) ++end;
        qint64 pixels = end - x;
        // Only the row's last run is stretched or shrunk, and never below one pixel.
        if (end == width) pixels = std::max<qint64>(1, pixels + LastRunChange);
        // Counts are stored less one, so a run of a single pixel has count 0.
        const quint64 count = quint64(pixels - 1);
        // The count's top bits in the first byte, the rest in bytes after.
        int more = 0;
        while ((count >> (7 * more)) >= (quint64(1) << countBits)) ++more;
        const uchar index = uchar((indexes[x] & ((1 << BitsPerPixel) - 1)) << countBits);
        // A first byte of zero would end the row: its count goes on.
        if (more == 0 && (index | count) == 0) more = 1;
        out.append(char(index | (count >> (7 * more)) | (more > 0 ? 0x80 : 0)));
        if (more > 0) AppendNumber(out, count & ((quint64(1) << (7 * more)) - 1), more);
        x = end;
    }
    out.append('\0');
    return out;
}

bool KapFileWriter::Write(const QString& path, QSize size, const RowSource& rows) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QByteArray bytes = Header(size);
    quint64 offset = quint64(bytes.size());
    Shift(bytes, No1);
    bool written = file.write(bytes) == bytes.size();
    std::vector<quint32> starts;
    std::vector<uchar> indexes(size_t(size.width()));
    const bool fromOne = RowsFromOne || Version >= 2;
    for (int y = 0; y < size.height() && written; ++y) {
        // A row's start is taken before its leading zeros are added, so the index points at those
        // zeros.
        starts.push_back(quint32(offset));
        bytes = y > 0 ? QByteArray(ZerosBeforeRows, '\0') : QByteArray();
        AppendNumber(bytes, quint64(y) + (fromOne ? 1 : 0));
        // The source fills width bytes of palette indexes for row y.
        rows(y, indexes.data());
        bytes += Runs(indexes.data(), size.width());
        offset += quint64(bytes.size());
        Shift(bytes, No1);
        written = file.write(bytes) == bytes.size();
    }
    if (written && RowIndex) {
        bytes.clear();
        for (const quint32 start : starts) AppendBigEndian32(bytes, start);
        // The table ends with its own offset, which is where the row data ends.
        AppendBigEndian32(bytes, quint32(offset));
        Shift(bytes, No1);
        written = file.write(bytes) == bytes.size();
    }
    // Offsets are stored in 32 bits, so a file whose rows end past 4 GiB counts as failed even
    // when it was fully written.
    return file.flush() && written && offset <= 0xFFFFFFFFu;
}
