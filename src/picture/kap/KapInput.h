#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

class QIODevice;
class ReadProgress;

// A raster chart's bytes, read front to back through a buffer and brought
// back from the NO1 variant's shift, for the header's reader and the rows'
// decoder, which takes them straight from the buffer.
class KapInput {
public:
    // Reads `device` from its current position. `shift`: how far above its
    // value the file stores each byte (0, or 9 in the NO1 variant).
    // `progress`, when given, is noted the device's position after each read.
    KapInput(QIODevice& device, int shift, ReadProgress* progress = nullptr);
    KapInput(const KapInput&) = delete;
    KapInput& operator=(const KapInput&) = delete;

    // The next byte; -1 where reading stops (the file's end, or StopAt's
    // position) or on an error.
    int Next() { return at_ != end_ ? *at_++ : Refill(); }

    // The bytes in the buffer not yet taken, for a reader that takes them
    // itself and says with Take how far it came.
    const std::uint8_t* At() const { return at_; }
    const std::uint8_t* End() const { return end_; }
    void Take(const std::uint8_t* at) { at_ = at; }
    // Once every byte in the buffer is taken: more of them, false where
    // reading stops.
    bool Fill();

    // The device's position of the byte Next gives next.
    qint64 Position() const { return next_ - (end_ - at_); }
    // Where the device is left between reads, for a reader that moves it
    // elsewhere to put it back.
    qint64 DevicePosition() const { return next_; }
    // Reading stops at this position of the device, where the rows' data
    // ends.
    void StopAt(qint64 position);

    // Brings `count` bytes stored `shift` above their values back.
    static void Unshift(std::uint8_t* data, qint64 count, int shift);

private:
    int Refill() { return Fill() ? *at_++ : -1; }

    QIODevice& device_;
    int shift_ = 0;
    ReadProgress* progress_ = nullptr;
    std::vector<std::uint8_t> buffer_;
    const std::uint8_t* at_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    qint64 next_ = 0;  // the device's position after the buffer's bytes
    qint64 stop_ = -1;
};
