/*
 * Splits a chunk head into its big-endian length and type, and runs libdeflate's CRC-32, which can
 * continue from an earlier value, over chunk bytes.
 */
#include "PngChunk.h"

#include <libdeflate.h>

#include "picture/inspect/BigEndian.h"

PngChunk PngChunk::FromHead(const std::uint8_t* head) {
    PngChunk chunk;
    chunk.length = BigEndian::Read32(head);
    std::memcpy(chunk.type, head + 4, 4);
    return chunk;
}

std::uint32_t PngChunk::Crc(const std::uint8_t* typeAndData, std::size_t size, std::uint32_t crc) {
    return libdeflate_crc32(crc, typeAndData, size);
}
