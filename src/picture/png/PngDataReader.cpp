/*
 * Reads a PNG file in one pass and in three steps that must come in order: ReadHeader reads the
 * signature and every chunk up to the first IDAT head, building the layout; ReadData is called
 * repeatedly for the image data; ReadEnd takes the chunks after it. Between calls, `left_` counts
 * the current IDAT's unread bytes and `crc_` holds the checksum so far over its type and data. A
 * chunk's stored checksum is checked only once its data has all been read, when the next chunk
 * head is reached. A Declined step leaves the device mid-file, so a caller that hands over to
 * libpng must seek back itself.
 */
#include "PngDataReader.h"

#include <QIODevice>
#include <algorithm>
#include <optional>
#include <vector>

#include "PngHeader.h"
#include "picture/inspect/BigEndian.h"
#include "picture/inspect/PictureSize.h"
#include "picture/pipeline/DeviceInput.h"

namespace {

using Verdict = PngDataReader::Verdict;

// A chunk's data, small, and whether its checksum holds.
Verdict ReadSmallChunk(QIODevice& device, const PngChunk& chunk, std::uint32_t crc,
                       std::vector<std::uint8_t>& data, bool& crcHolds) {
    // Only IHDR, PLTE and tRNS come here, and none of them may be this long in a file that passes
    // the checks below (13, at most 768 and at most 256 bytes), so a longer one is declined before
    // any allocation.
    if (chunk.length > 4096) return Verdict::Declined;
    // The data and its four-byte stored checksum are read together.
    data.resize(chunk.length + 4);
    if (!DeviceInput::ReadExactly(device, data.data(), qint64(data.size()))) return Verdict::Failed;
    // `crc` already covers the type bytes; this continues it over the data.
    crcHolds = PngChunk::Crc(data.data(), chunk.length, crc) ==
               BigEndian::Read32(data.data() + chunk.length);
    // Drops the stored checksum so `data` holds the chunk's data alone.
    data.resize(chunk.length);
    return Verdict::Read;
}

}  // namespace

// A chunk's length and type; Failed when the file ends, Declined when the
// length is one libpng refuses on its own terms.
Verdict PngDataReader::ReadChunkHead(std::uint32_t& crc) {
    std::uint8_t head[PngChunk::HeadSize];
    if (!DeviceInput::ReadExactly(device_, head, qint64(sizeof head))) return Verdict::Failed;
    chunk_ = PngChunk::FromHead(head);
    // The checksum starts at the type and leaves out the length.
    crc = PngChunk::Crc(head + 4, 4);
    return chunk_.LengthValid() ? Verdict::Read : Verdict::Declined;
}

Verdict PngDataReader::CheckCrc() {
    std::uint8_t stored[4];
    if (!DeviceInput::ReadExactly(device_, stored, qint64(sizeof stored))) return Verdict::Failed;
    // A mismatch here is Failed, a damaged chunk.
    return BigEndian::Read32(stored) == crc_ ? Verdict::Read : Verdict::Failed;
}

// Declined for anything the single-threaded decoder should judge.
PngDataReader::Verdict PngDataReader::ReadHeader(Header& header) {
    QIODevice& device = device_;
    PngRowExpander::Layout& layout = header.layout;
    std::uint8_t signature[sizeof PngChunk::Signature];
    if (!DeviceInput::ReadExactly(device, signature, qint64(sizeof signature)))
        return Verdict::Failed;
    // A file that isn't a PNG is left to the other decoders.
    if (!PngChunk::IsSignature(signature)) return Verdict::Declined;
    std::vector<std::uint8_t> data;
    bool seenHeader = false, seenPalette = false, seenTransparency = false;
    int paletteSize = 0;
    for (;;) {
        std::uint32_t crc = 0;
        if (const Verdict v = ReadChunkHead(crc); v != Verdict::Read) return v;
        const PngChunk& chunk = chunk_;
        if (!seenHeader && !chunk.Is("IHDR")) return Verdict::Declined;
        if (chunk.Is("IDAT")) {
            // A palette picture needs its PLTE before the pixels.
            if (layout.colour == PngHeader::Palette && !seenPalette) return Verdict::Declined;
            // The device now sits at the first byte of the IDAT data, where ReadData carries on
            // with this checksum and length.
            crc_ = crc;
            left_ = chunk.length;
            return Verdict::Read;
        }
        if (chunk.Is("IHDR") || chunk.Is("PLTE") || chunk.Is("tRNS")) {
            bool crcHolds = false;
            if (const Verdict v = ReadSmallChunk(device, chunk, crc, data, crcHolds);
                v != Verdict::Read)
                return v;
            // A bad checksum on these chunks is declined, not failed.
            if (!crcHolds) return Verdict::Declined;
        } else if (chunk.Critical()) {
            return Verdict::Declined;  // IEND before the pixels, or one unknown
        } else {
            // Nothing else changes the pixels asked for.
            if (!DeviceInput::Skip(device, qint64(chunk.length) + 4)) return Verdict::Failed;
            continue;
        }

        if (chunk.Is("IHDR")) {
            const std::optional<PngHeader> parsed = PngHeader::Parse(data);
            if (seenHeader || !parsed || !parsed->Plain() || !parsed->ValidDepth())
                return Verdict::Declined;
            seenHeader = true;
            layout.depth = parsed->depth;
            layout.colour = parsed->colour;
            header.interlaced = parsed->interlace == 1;
            header.size = QSize(int(parsed->width), int(parsed->height));
            // Plain keeps both sides at 0x7FFFFFFF or less, so the casts to int keep their values.
            if (!PictureSize::AdmissibleStreamed(header.size)) return Verdict::Declined;
            layout.width = header.size.width();
        } else if (chunk.Is("PLTE")) {
            // A suggested palette of a truecolour picture changes nothing.
            if (seenPalette || seenTransparency || data.empty() || data.size() % 3 != 0 ||
                data.size() > 3 * 256 || !(layout.colour & 2))
                return Verdict::Declined;
            seenPalette = true;
            // For truecolour the chunk counts as seen but its entries are unused.
            if (layout.colour != PngHeader::Palette) continue;
            paletteSize = int(data.size() / 3);
            // Depth 4, for example, allows 16 entries; a 17-entry palette is declined.
            if (paletteSize > 1 << layout.depth) return Verdict::Declined;
            // Entries past the file's palette stay opaque black.
            layout.palette.fill(qRgb(0, 0, 0));
            for (int i = 0; i < paletteSize; ++i)
                layout.palette[std::size_t(i)] =
                    qRgb(data[std::size_t(3 * i)], data[std::size_t(3 * i + 1)],
                         data[std::size_t(3 * i + 2)]);
        } else {
            if (seenTransparency) return Verdict::Declined;
            seenTransparency = true;
            // The largest sample at this depth: 15 at depth 4, 65535 at depth 16.
            const int most = (1 << layout.depth) - 1;
            if (layout.colour == PngHeader::Palette) {
                // Also declined when tRNS comes before PLTE, or gives more alphas than there are
                // entries.
                if (!seenPalette || data.empty() || int(data.size()) > paletteSize)
                    return Verdict::Declined;
                // Entries past the tRNS data keep the full alpha from qRgb.
                for (std::size_t i = 0; i < data.size(); ++i) {
                    const QRgb c = layout.palette[i];
                    layout.palette[i] = qRgba(qRed(c), qGreen(c), qBlue(c), data[i]);
                }
                layout.paletteAlpha = true;
            } else if (layout.colour == 0 || layout.colour == 2) {
                const std::size_t samples = layout.colour == 0 ? 1 : 3;
                if (data.size() != 2 * samples) return Verdict::Declined;
                for (std::size_t i = 0; i < samples; ++i) {
                    layout.transparent[i] = BigEndian::Read16(data.data() + 2 * i);
                    // At depth 4, a grey key of 16 is declined.
                    if (layout.transparent[i] > most) return Verdict::Declined;
                }
                layout.transparentColour = true;
            } else {
                return Verdict::Declined;  // alpha already: libpng drops it with a warning
            }
        }
    }
}

Verdict PngDataReader::ReadData(std::uint8_t* buffer, std::size_t capacity, std::size_t& read,
                                qint64* at) {
    read = 0;
    // A loop, so that IDAT chunks of length zero are checked and passed over.
    while (left_ == 0) {
        // The checksum of the IDAT just used up.
        if (const Verdict v = CheckCrc(); v != Verdict::Read) return v;
        std::uint32_t crc = 0;
        if (const Verdict v = ReadChunkHead(crc); v != Verdict::Read) return v;
        // The pixels still need data but the IDAT run is over.
        if (!chunk_.Is("IDAT")) return Verdict::Failed;  // not enough image data
        crc_ = crc;
        left_ = chunk_.length;
    }
    // Never more than the current chunk holds: with 100000 bytes left and a 262144-byte buffer,
    // 100000 are read.
    const std::size_t size = std::min<std::size_t>(left_, capacity);
    // The offset before the read, that is, of the first byte put into `buffer`.
    if (at) *at = DeviceInput::Position(device_);
    if (!DeviceInput::ReadExactly(device_, buffer, qint64(size))) return Verdict::Failed;
    crc_ = PngChunk::Crc(buffer, size, crc_);
    left_ -= std::uint32_t(size);
    read = size;
    return Verdict::Read;
}

// A file cut short after its last row is as damaged as one cut inside it.
Verdict PngDataReader::ReadEnd() {
    // Data left in the last IDAT once the stream has ended is declined.
    if (left_ != 0) return Verdict::Declined;
    // The last IDAT's checksum.
    if (const Verdict v = CheckCrc(); v != Verdict::Read) return v;
    for (;;) {
        std::uint32_t crc = 0;
        if (const Verdict v = ReadChunkHead(crc); v != Verdict::Read) return v;
        if (chunk_.Is("IEND")) {
            if (chunk_.length != 0) return Verdict::Declined;
            crc_ = crc;
            // A bad IEND is declined, not failed.
            return CheckCrc() == Verdict::Read ? Verdict::Read : Verdict::Declined;
        }
        // A critical chunk after the pixels, such as another IDAT, is declined.
        if (chunk_.Critical()) return Verdict::Declined;
        // Ancillary chunks after the pixels are skipped with their checksum unchecked.
        if (!DeviceInput::Skip(device_, qint64(chunk_.length) + 4)) return Verdict::Failed;
    }
}
