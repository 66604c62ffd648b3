/*
 * Wraps each QIODevice call in a try block, so that any exception becomes the failure result the
 * header promises: -1 for a count or position, false for a move.
 */
#include "DeviceInput.h"

#include <QIODevice>

namespace DeviceInput {

qint64 Read(QIODevice& device, void* data, qint64 size) noexcept {
    try {
        return device.read(static_cast<char*>(data), size);
    } catch (...) {
        return -1;
    }
}

// A single read may return fewer bytes than asked, so this loops. A result of 0 or -1 ends it with
// false, and bytes already copied stay in data. A size of zero or less returns true without
// reading.
bool ReadExactly(QIODevice& device, void* data, qint64 size) noexcept {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const qint64 read = Read(device, at, size);
        if (read <= 0) return false;
        at += read;
        size -= read;
    }
    return true;
}

bool Skip(QIODevice& device, qint64 count) noexcept {
    try {
        return device.skip(count) == count;
    } catch (...) {
        return false;
    }
}

bool Seek(QIODevice& device, qint64 position) noexcept {
    try {
        return device.seek(position);
    } catch (...) {
        return false;
    }
}

qint64 Position(const QIODevice& device) noexcept {
    try {
        return device.pos();
    } catch (...) {
        return -1;
    }
}

qint64 Size(const QIODevice& device) noexcept {
    try {
        return device.size();
    } catch (...) {
        return -1;
    }
}

}  // namespace DeviceInput
