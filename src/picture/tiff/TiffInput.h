#pragma once

#include <QtGlobal>
#include <mutex>

#include "picture/pipeline/PositionalFile.h"

class QIODevice;

// The bytes of a TIFF file for libtiff's handles, each of which reads at its
// own position: several handles on one file, from one thread or from
// several at once. A file on disk is read at offsets (PositionalFile) and
// its device isn't moved; any other device is read through itself, a read
// at a time, where it is moved to the reader's position first.
class TiffInput {
public:
    // The file starts at the device's position.
    explicit TiffInput(QIODevice& device);
    TiffInput(const TiffInput&) = delete;
    TiffInput& operator=(const TiffInput&) = delete;

    // Where the file starts in the device.
    qint64 Start() const { return start_; }
    // The bytes from the file's start to the device's end, -1 when unknown.
    qint64 Size() const { return size_; }
    // Up to `size` bytes from `offset` into data, counted from the file's
    // start: the count read, 0 at the end, -1 on an error. From any thread;
    // never throws.
    qint64 ReadAt(qint64 offset, void* data, qint64 size) noexcept;

private:
    QIODevice& device_;
    const qint64 start_;
    qint64 size_ = -1;
    PositionalFile file_;
    std::mutex mutex_;
};
