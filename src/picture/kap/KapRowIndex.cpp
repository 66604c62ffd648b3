/*
 * The last four bytes are read as the index's start from the file's origin; it is taken only when
 * the bytes between there and those four are whole four-byte entries, as many as the height or one
 * fewer, and then every entry is checked. Each read seeks and unshifts.
 */
#include "KapRowIndex.h"

#include <QIODevice>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "KapInput.h"
#include "picture/inspect/BigEndian.h"
#include "picture/pipeline/DeviceInput.h"

namespace {

// The entries are checked this many at a time.
constexpr qint64 kEntriesAtOnce = 16384;

bool ReadAt(QIODevice& device, qint64 position, std::uint8_t* data, qint64 size, int shift) {
    if (!DeviceInput::Seek(device, position) || !DeviceInput::ReadExactly(device, data, size))
        return false;
    KapInput::Unshift(data, size, shift);
    return true;
}

// Whether every entry points into the rows' data.
bool EntriesInside(QIODevice& device, qint64 origin, qint64 rowsStart, qint64 start, qint64 count,
                   int shift) {
    std::vector<std::uint8_t> entries(std::size_t(std::min(count, kEntriesAtOnce)) * 4);
    for (qint64 first = 0; first < count; first += kEntriesAtOnce) {
        const qint64 n = std::min(count - first, kEntriesAtOnce);
        if (!ReadAt(device, start + 4 * first, entries.data(), 4 * n, shift)) return false;
        for (qint64 i = 0; i < n; ++i) {
            const qint64 row = origin + BigEndian::Read32(entries.data() + 4 * i);
            // A row must start at or after the rows' data and before the index itself.
            if (row < rowsStart || row >= start) return false;
        }
    }
    return true;
}

}  // namespace

KapRowIndex KapRowIndex::Find(QIODevice& device, qint64 origin, qint64 rowsStart, int height,
                              int shift) {
    KapRowIndex index;
    const qint64 end = DeviceInput::Size(device);
    // A sequential device can't be read at its end, and fewer than 4 bytes after the rows can't
    // hold the index's start: Missing.
    if (device.isSequential() || end - rowsStart < 4) return index;
    std::uint8_t last[4];
    if (!ReadAt(device, end - 4, last, 4, shift)) return index;
    const qint64 start = origin + BigEndian::Read32(last);
    // Only an index that fills the file's end from there is one: a file
    // without one ends in a row's bytes, any number.
    const qint64 length = end - 4 - start;
    // Example: end 10000 and start 9596 give length 400, 100 entries: Whole for height 100,
    // OneRowShort for 101, Missing otherwise.
    if (start <= rowsStart || length < 0 || length % 4 != 0) return index;
    if (length / 4 == height)
        index.state = State::Whole;
    else if (length / 4 == qint64(height) - 1 && height > 1)
        index.state = State::OneRowShort;
    else
        return index;
    index.start = start;
    if (!EntriesInside(device, origin, rowsStart, start, length / 4, shift))
        index.state = State::Outside;
    return index;
}
