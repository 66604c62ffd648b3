#include "KapHeader.h"

#include <QList>

#include "KapInput.h"

namespace {

// A chart's header is a few kilobytes, tens with a long outline: beyond this
// the file is no chart.
constexpr qsizetype kMostText = 1 << 20;
// The header's text ends at Ctrl-Z, and the rows' data starts after Ctrl-Z
// and a NUL; some charts have a few bytes between the two, which are passed
// over.
constexpr int kEnd = 0x1A;
constexpr int kMostBetween = 100;

// The header's records: each line with the lines that go on from it.
QList<QByteArray> Records(const QByteArray& text) {
    QList<QByteArray> records;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        const QByteArray line = text.mid(start, end - start);
        start = end + 1;
        if (line.isEmpty()) continue;  // the other half of CR LF
        if (line.startsWith(' ') && !records.isEmpty())
            records.last() += ',' + line.trimmed();
        else
            records.append(line);
    }
    return records;
}

// A record's fields after its code, split at commas and equals signs.
QList<QByteArray> Fields(const QByteArray& record) {
    QList<QByteArray> fields;
    qsizetype start = 4;
    for (qsizetype i = 4; i <= record.size(); ++i) {
        if (i < record.size() && record[i] != ',' && record[i] != '=') continue;
        const QByteArray field = record.mid(start, i - start).trimmed();
        if (!field.isEmpty()) fields.append(field);
        start = i + 1;
    }
    return fields;
}

// The whole number at `at`, or -1.
int Number(const QList<QByteArray>& fields, qsizetype at) {
    if (at < 0 || at >= fields.size()) return -1;
    bool ok = false;
    const int value = fields[at].toInt(&ok);
    return ok && value >= 0 ? value : -1;
}

// The size after RA=: `skip` numbers in, width then height.
QSize RasterSize(const QList<QByteArray>& fields, int skip) {
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].compare("RA", Qt::CaseInsensitive) == 0)
            return {Number(fields, i + 1 + skip), Number(fields, i + 2 + skip)};
    return {-1, -1};
}

// Through the NUL after the header's Ctrl-Z, which was just read; whether
// anything came between the two.
std::optional<bool> PassEndMark(KapInput& input) {
    int byte = input.Next();
    if (byte == 0) return false;
    for (int passed = 0; passed < kMostBetween && byte >= 0; ++passed) {
        const int next = input.Next();
        if (byte == kEnd && next == 0) return true;
        byte = next;
    }
    return std::nullopt;
}

}  // namespace

std::optional<KapHeader> KapHeader::Read(KapInput& input) {
    QByteArray text;
    for (int byte = input.Next(); byte != kEnd; byte = input.Next()) {
        if (byte < 0 || text.size() >= kMostText) return std::nullopt;
        text.append(char(byte));
    }
    const std::optional<bool> between = PassEndMark(input);
    if (!between) return std::nullopt;
    KapHeader header;
    if (!header.Parse(text)) return std::nullopt;
    header.bitsPerPixel = input.Next();
    // Some charts with bytes between the marks give the bits as a digit.
    if (*between && header.bitsPerPixel >= '1' && header.bitsPerPixel <= '7')
        header.bitsPerPixel -= '0';
    if (header.bitsPerPixel < 1 || header.bitsPerPixel > 7) return std::nullopt;
    return header;
}

bool KapHeader::Parse(const QByteArray& text) {
    for (const QByteArray& record : Records(text)) {
        if (record.size() < 4 || record[3] != '/') continue;
        const QByteArray code = record.first(3).toUpper();
        const QList<QByteArray> fields = Fields(record);
        if (code == "BSB") {
            size = RasterSize(fields, 0);
        } else if (code == "NOS") {
            size = RasterSize(fields, 2);  // after the origin
        } else if (code == "RGB" && fields.size() >= 4) {
            const int index = Number(fields, 0), red = Number(fields, 1), green = Number(fields, 2),
                      blue = Number(fields, 3);
            if (index >= 0 && red >= 0 && red < 256 && green >= 0 && green < 256 && blue >= 0 &&
                blue < 256)
                palette.Set(index, red, green, blue);
        }
    }
    return size.width() > 0 && size.height() > 0 && !palette.IsEmpty();
}
