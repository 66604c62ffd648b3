#include "KapRowDecoder.h"

#include <cstring>

#include "KapInput.h"

namespace {

// A count longer than any row is cut here before it can overflow: past a
// row's width, it only says "to the end".
constexpr unsigned kCountCap = 1u << 24;
// Bytes of a row's number: 35 bits, more than any height here.
constexpr int kMostNumberBytes = 5;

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

// A row's number; -1 when the file ends in it or it is longer than any.
// Zeros before the number, as some charts have, can't be the number of any
// row after the first, and are passed over there.
std::int64_t ReadNumber(KapInput& in, bool afterFirst) {
    int byte = in.Next();
    if (afterFirst)
        while (byte == 0) byte = in.Next();
    std::int64_t number = 0;
    for (int bytes = 1;; ++bytes) {
        if (byte < 0 || bytes > kMostNumberBytes) return -1;
        number = number * 128 + (byte & 0x7F);
        if (!(byte & 0x80)) return number;
        byte = in.Next();
    }
}

// The runs through the zero that ends the row: the pixels written, -1 when
// the file ends first. The buffer's pointers are this function's own, so
// that they stay in registers while the row's bytes are written.
std::int64_t ReadRuns(KapInput& input, std::uint8_t* row, unsigned width, int indexShift,
                      unsigned countMask) {
    const std::uint8_t* at = input.At();
    const std::uint8_t* end = input.End();
    auto next = [&]() -> int {
        if (at == end) {
            input.Take(at);
            if (!input.Fill()) return -1;
            at = input.At();
            end = input.End();
        }
        return *at++;
    };
    unsigned x = 0;
    int byte = next();
    for (; byte > 0; byte = next()) {
        const auto index = std::uint8_t((byte & 0x7F) >> indexShift);
        unsigned count = unsigned(byte) & countMask;
        while (byte & 0x80) {
            byte = next();
            if (byte < 0) break;
            count = (count < kCountCap ? count : kCountCap) * 128 + unsigned(byte & 0x7F);
        }
        if (byte < 0) break;
        const unsigned room = width - x;
        const unsigned pixels = count < room ? count + 1 : room;
        Fill(row + x, pixels, index);
        x += pixels;
    }
    input.Take(at);
    return byte < 0 ? -1 : std::int64_t(x);
}

}  // namespace

KapRowDecoder::KapRowDecoder(KapInput& input, int width, int bitsPerPixel)
    : input_(input),
      width_(width),
      indexShift_(7 - bitsPerPixel),
      countMask_((1u << (7 - bitsPerPixel)) - 1) {}

bool KapRowDecoder::Next(std::uint8_t* row) {
    const std::int64_t number = ReadNumber(input_, rows_ > 0);
    if (number < 0) return false;
    if (rows_ == 0) {
        if (number > 1) return false;
        first_ = std::uint64_t(number);
    } else if (std::uint64_t(number) != first_ + rows_) {
        return false;
    }
    const std::int64_t pixels = ReadRuns(input_, row, unsigned(width_), indexShift_, countMask_);
    if (pixels < 0) return false;
    int x = int(pixels);
    // A row a pixel short, as some charts have: its last pixel repeated.
    if (x + 1 == width_ && x > 0) {
        row[x] = row[x - 1];
        ++x;
    }
    ++rows_;
    return x == width_;
}
