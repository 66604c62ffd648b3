/*
 * Reads bytes at offsets counted from where the file starts in a device, by positional reads where
 * possible, otherwise by seeking and reading the device under a lock.
 */
#include "TiffInput.h"

#include <limits>

#include "picture/pipeline/DeviceInput.h"

TiffInput::TiffInput(QIODevice& device)
    : device_(device), start_(DeviceInput::Position(device)), file_(device) {
    const qint64 end = DeviceInput::Size(device);
    if (start_ >= 0 && end >= start_) size_ = end - start_;
}

qint64 TiffInput::ReadAt(qint64 offset, void* data, qint64 size) noexcept {
    // Keeps start_ + offset within qint64.
    if (start_ < 0 || offset < 0 || offset > (std::numeric_limits<qint64>::max)() - start_)
        return -1;
    if (file_.IsValid()) return file_.ReadAt(start_ + offset, data, size);
    const std::lock_guard lock(mutex_);
    if (DeviceInput::Position(device_) != start_ + offset &&
        !DeviceInput::Seek(device_, start_ + offset))
        return -1;
    return DeviceInput::Read(device_, data, size);
}
