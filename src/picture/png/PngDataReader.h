#pragma once

#include <QSize>
#include <cstddef>
#include <cstdint>

#include "PngChunk.h"
#include "PngRowExpander.h"
#include "picture/pipeline/DecodeOutcome.h"

class QIODevice;

// A PNG file read chunk by chunk from a device, for the decoders that read
// it without libpng: the chunks before the pixels, the image data as one
// stream across its IDAT chunks, each chunk's checksum checked, then the
// chunks after it through IEND.
class PngDataReader {
public:
    // How a step ended. Declined: something the single-threaded decoder
    // (libpng) may judge otherwise, so it decides from the start.
    enum class Verdict { Read, Failed, Declined };
    // What a decode that ended on a step with this verdict comes to: a
    // failure or a decline; nothing was made.
    static StreamOutcome Ended(Verdict verdict) {
        return verdict == Verdict::Declined ? StreamOutcome::Decline() : StreamOutcome::Fail();
    }

    struct Header {
        PngRowExpander::Layout layout;
        QSize size;
        bool interlaced = false;
    };

    explicit PngDataReader(QIODevice& device) : device_(device) {}

    // The signature and the chunks up to the image data, whose first chunk
    // head is read too.
    Verdict ReadHeader(Header& header);
    // Up to `capacity` bytes of the image data, from this IDAT chunk or the
    // next, into `buffer`: their count in `read`, and the file offset of the
    // first in `at` when given. Failed when the file ends, a checksum is
    // wrong, or the image data ends.
    Verdict ReadData(std::uint8_t* buffer, std::size_t capacity, std::size_t& read,
                     qint64* at = nullptr);
    // Once the stream has ended: the rest of its chunk, which must be
    // nothing, then the chunks after the pixels through IEND.
    Verdict ReadEnd();

private:
    Verdict ReadChunkHead(std::uint32_t& crc);
    Verdict CheckCrc();

    QIODevice& device_;
    PngChunk chunk_;
    std::uint32_t crc_ = 0;
    std::uint32_t left_ = 0;  // of the current chunk's data, unread
};
