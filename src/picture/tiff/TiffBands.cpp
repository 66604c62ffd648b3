#include "TiffBands.h"

#include <algorithm>
#include <array>

#include "TiffPage.h"
#include "TiffRows.h"

namespace {

// A larger strip than this is read a row at a time instead.
constexpr std::uint64_t kMaxBand = TiffLayout::MaxBand;
constexpr std::uint64_t kMaxStrip = std::uint64_t(16) << 20;
// Bands of small strips are gathered up to about this, so that the threads
// meet once for several of them.
constexpr std::uint64_t kBandTarget = std::uint64_t(4) << 20;
constexpr int kMaxSlots = 4;

}  // namespace

TiffBands::TiffBands(const TiffLayout& layout, std::size_t budget) : layout_(layout) {
    const std::uint64_t pieceRow =
        layout.pieceBytes * std::uint64_t(layout.across) * std::uint64_t(layout.planes);
    if (layout.pieceBytes == 0 || pieceRow > kMaxBand) return;
    if (!layout.tiled && layout.pieceBytes > kMaxStrip) return;
    // Enough rows of pieces for a band of a few megabytes, and for two
    // pieces at least, which two threads can share.
    std::uint64_t perBand = std::max<std::uint64_t>(1, kBandTarget / pieceRow);
    if (pieceRow * perBand < 2 * layout.pieceBytes) perBand = 2;
    perBand = std::min<std::uint64_t>({perBand, kMaxBand / pieceRow, std::uint64_t(layout.down)});
    pieceRowsPerBand_ = int(std::max<std::uint64_t>(1, perBand));
    rows_ = pieceRowsPerBand_ * layout.pieceRows;
    count_ = (layout.down + pieceRowsPerBand_ - 1) / pieceRowsPerBand_;
    pieces_ = pieceRowsPerBand_ * layout.across * layout.planes;
    bytes_ = std::size_t(pieceRow * std::uint64_t(pieceRowsPerBand_));
    slots_ = int(std::clamp<std::size_t>(budget / bytes_, 1, kMaxSlots));
    valid_ = true;
}

int TiffBands::RowsOf(int band) const {
    return std::min(rows_, layout_.size.height() - FirstRow(band));
}

bool TiffBands::Make(TiffPage& page, int band, int piece, uchar* memory) const {
    const TiffLayout& layout = layout_;
    // Pieces in band order: rows of pieces, then planes, then across.
    const int perRow = layout.across * layout.planes;
    const int pieceRow = band * pieceRowsPerBand_ + piece / perRow;
    if (pieceRow >= layout.down) return true;  // below the picture's last
    const int plane = piece % perRow / layout.across;
    const int column = piece % layout.across;
    std::uint64_t bytes = layout.pieceBytes;
    // libtiff numbers them plane by plane, then row by row; the count fits.
    const std::uint64_t inPlane = std::uint64_t(plane) * std::uint64_t(layout.down) + pieceRow;
    std::uint32_t index = 0;
    if (layout.tiled) {
        index = std::uint32_t(inPlane * std::uint64_t(layout.across) + std::uint64_t(column));
    } else {
        index = std::uint32_t(inPlane);
        // The last strip holds what is left of the picture.
        const int rows =
            std::min(layout.pieceRows, layout.size.height() - pieceRow * layout.pieceRows);
        bytes = layout.pieceRowBytes * std::uint64_t(rows);
    }
    return page.ReadPiece(index, memory + std::size_t(piece) * layout.pieceBytes, bytes);
}

void TiffBands::ConvertRow(const uchar* memory, int row, TiffRows& rows, QRgb* out) const {
    const TiffLayout& layout = layout_;
    const int perRow = layout.across * layout.planes;
    const uchar* pieceRow =
        memory + std::size_t(row / layout.pieceRows) * std::size_t(perRow) * layout.pieceBytes +
        std::size_t(row % layout.pieceRows) * layout.pieceRowBytes;
    std::array<const uchar*, 8> planes{};
    for (int column = 0; column < layout.across; ++column) {
        for (int p = 0; p < layout.planes; ++p)
            planes[size_t(p)] =
                pieceRow + std::size_t(p * layout.across + column) * layout.pieceBytes;
        const int left = column * layout.pieceWidth;
        rows.Convert(planes.data(), out + left,
                     std::min(layout.pieceWidth, layout.size.width() - left));
    }
}
