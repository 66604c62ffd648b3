#include "PictureFormat.h"

#include <algorithm>

namespace PictureFormat {

Kind Recognise(const QByteArray& head) {
    if (head.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) return Kind::Png;
    // Start of image, then the first marker of any kind.
    if (head.startsWith("\xFF\xD8\xFF")) return Kind::Jpeg;
    // Byte order, then 42 (classic) or 43 (the 64-bit variant).
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)) ||
        head.startsWith(QByteArray("II+\0", 4)) || head.startsWith(QByteArray("MM\0+", 4)))
        return Kind::Tiff;
    if (ChartShift(head) >= 0) return Kind::Kap;
    return Kind::Other;
}

int ChartShift(const QByteArray& head) {
    const qsizetype size = std::min<qsizetype>(head.size(), HeadSize);
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.constData());
    for (const int shift : {0, 9}) {
        auto at = [&](qsizetype i) { return char((bytes[i] - shift) & 0xFF); };
        // Only at the start of a line, where the header's records begin: a
        // mention further in of a text that isn't a chart doesn't count.
        bool lineStart = true;
        for (qsizetype i = 0; i + 4 <= size; ++i) {
            const char c = at(i);
            if (lineStart && at(i + 3) == '/' &&
                ((c == 'B' && at(i + 1) == 'S' && at(i + 2) == 'B') ||
                 (c == 'N' && at(i + 1) == 'O' && at(i + 2) == 'S')))
                return shift;
            lineStart = c == '\n' || c == '\r';
        }
    }
    return -1;
}

}  // namespace PictureFormat
