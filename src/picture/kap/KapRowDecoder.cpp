#include "KapRowDecoder.h"

#include <cstring>

#include "KapInput.h"

namespace {

// A count longer than any row is cut here before it can overflow: past a
// row's width, it only says "to the end".
constexpr unsigned kCountCap = 1u << 24;
// Bytes of a row's number: 35 bits, more than any height here.
constexpr int kMostNumberBytes = 5;

// The input's buffer, read from registers: the rows' writes are bytes, which
// the compiler would otherwise take for writes to the input's own pointers.
class Cursor {
public:
    explicit Cursor(KapInput& input) : input_(input), at_(input.At()), end_(input.End()) {}
    ~Cursor() { input_.Take(at_); }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    int Next() {
        if (at_ == end_) {
            input_.Take(at_);
            if (!input_.Fill()) return -1;
            at_ = input_.At();
            end_ = input_.End();
        }
        return *at_++;
    }

private:
    KapInput& input_;
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// `count` pixels of `index` from `at`. Short runs, most of a chart's, are
// written as 16 bytes whatever their length, into the room after the row
// when at its end; the next run writes over the rest.
inline void Fill(std::uint8_t* at, unsigned count, std::uint8_t index) {
    if (count <= 16) {
        const std::uint64_t eight = std::uint64_t(index) * 0x0101010101010101ull;
        std::memcpy(at, &eight, 8);
        std::memcpy(at + 8, &eight, 8);
    } else {
        std::memset(at, index, count);
    }
}

}  // namespace

KapRowDecoder::KapRowDecoder(KapInput& input, int width, int bitsPerPixel)
    : input_(input),
      width_(width),
      indexShift_(7 - bitsPerPixel),
      countMask_((1u << (7 - bitsPerPixel)) - 1) {}

bool KapRowDecoder::Next(std::uint8_t* row) {
    Cursor in(input_);
    int byte = in.Next();
    // Zeros before a row's number, as some charts have, can't be the number
    // of any row after the first.
    if (rows_ > 0)
        while (byte == 0) byte = in.Next();
    std::uint64_t number = 0;
    for (int bytes = 1;; ++bytes) {
        if (byte < 0 || bytes > kMostNumberBytes) return false;
        number = number * 128 + unsigned(byte & 0x7F);
        if (!(byte & 0x80)) break;
        byte = in.Next();
    }
    if (rows_ == 0) {
        if (number > 1) return false;
        first_ = number;
    } else if (number != first_ + rows_) {
        return false;
    }

    const unsigned width = unsigned(width_);
    unsigned x = 0;
    for (byte = in.Next(); byte > 0; byte = in.Next()) {
        const auto index = std::uint8_t((byte & 0x7F) >> indexShift_);
        unsigned count = unsigned(byte) & countMask_;
        while (byte & 0x80) {
            byte = in.Next();
            if (byte < 0) return false;
            count = (count < kCountCap ? count : kCountCap) * 128 + unsigned(byte & 0x7F);
        }
        const unsigned room = width - x;
        const unsigned pixels = count < room ? count + 1 : room;
        Fill(row + x, pixels, index);
        x += pixels;
    }
    if (byte < 0) return false;
    if (x + 1 == width && x > 0) {
        row[x] = row[x - 1];
        ++x;
    }
    ++rows_;
    return x == width;
}
