/*
 * Reads the 13 bytes of IHDR data as a big-endian width and height followed by five one-byte
 * fields, then checks those fields against the layouts the streamed decoders accept.
 */
#include "PngHeader.h"

#include "PngChunk.h"
#include "picture/inspect/BigEndian.h"

std::optional<PngHeader> PngHeader::Parse(std::span<const std::uint8_t> data) {
    // Any other length, shorter or longer, gives nothing.
    if (data.size() != 13) return std::nullopt;
    PngHeader header;
    header.width = BigEndian::Read32(data.data());
    header.height = BigEndian::Read32(data.data() + 4);
    header.depth = data[8];
    header.colour = data[9];
    header.compression = data[10];
    header.filter = data[11];
    header.interlace = data[12];
    return header;
}

bool PngHeader::ValidDepth() const {
    switch (colour) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case Palette:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        // RGB, grey with alpha and RGBA allow only 8 or 16 bits per sample.
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

bool PngHeader::Plain() const {
    // Interlace 1 passes too, so callers must tell the two apart.
    return width != 0 && height != 0 && width <= PngChunk::MaxLength &&
           height <= PngChunk::MaxLength && compression == 0 && filter == 0 &&
           (interlace == 0 || interlace == 1);
}
