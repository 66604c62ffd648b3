#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A PNG file's framing, read the same way by the decoders that take the
// file as it streams and by those that hold it in memory: the signature,
// then chunks of a length, a type, the data and a checksum.
struct PngChunk {
    static constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A chunk's length and type, before its data.
    static constexpr std::size_t HeadSize = 8;
    // The most data a chunk may declare; libpng refuses more.
    static constexpr std::uint32_t MaxLength = 0x7FFFFFFFu;

    std::uint32_t length = 0;
    char type[4] = {};

    static bool IsSignature(const std::uint8_t* bytes) {
        return std::memcmp(bytes, Signature, sizeof Signature) == 0;
    }
    // From the HeadSize bytes before its data.
    static PngChunk FromHead(const std::uint8_t* head);
    // The checksum of a chunk's type and data, from its type's first byte.
    static std::uint32_t Crc(const std::uint8_t* typeAndData, std::size_t size,
                             std::uint32_t crc = 0);

    bool Is(const char (&name)[5]) const { return std::memcmp(type, name, 4) == 0; }
    bool Critical() const { return !(type[0] & 0x20); }
    bool LengthValid() const { return length <= MaxLength; }
};
