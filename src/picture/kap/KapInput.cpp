#include "KapInput.h"

#include <algorithm>
#include <limits>

#include "picture/pipeline/DeviceInput.h"
#include "picture/pipeline/ReadProgress.h"

namespace {

// Large enough that reading costs little a byte, small enough to stay in the
// cache while the rows are decoded from it.
constexpr std::size_t kBufferSize = 256 * 1024;

}  // namespace

KapInput::KapInput(QIODevice& device, int shift, ReadProgress* progress)
    : device_(device),
      shift_(shift),
      progress_(progress),
      buffer_(kBufferSize),
      at_(buffer_.data()),
      end_(buffer_.data()),
      next_(DeviceInput::Position(device)),
      stop_(std::numeric_limits<qint64>::max()) {}

bool KapInput::Fill() {
    if (next_ < 0 || next_ >= stop_) return false;
    const qint64 wanted = std::min<qint64>(qint64(buffer_.size()), stop_ - next_);
    const qint64 read = DeviceInput::Read(device_, buffer_.data(), wanted);
    if (read <= 0) return false;
    next_ += read;
    if (progress_) progress_->Note(next_);
    std::uint8_t* const data = buffer_.data();
    Unshift(data, read, shift_);
    at_ = data;
    end_ = data + read;
    return true;
}

void KapInput::Unshift(std::uint8_t* data, qint64 count, int shift) {
    if (shift != 0)
        for (qint64 i = 0; i < count; ++i) data[i] = std::uint8_t(data[i] - shift);
}

void KapInput::StopAt(qint64 position) {
    stop_ = position;
    // Bytes already in the buffer past it are dropped.
    const qint64 over = next_ - position;
    if (over > 0) end_ -= std::min<qint64>(over, end_ - at_);
}
