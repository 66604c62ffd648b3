/*
 * Reads a page in strips one row at a time, using one TiffPage per plane, and lays each plane's
 * row at its own 16-bit-aligned offset in one buffer for TiffRows.
 */
#include "TiffStripRows.h"

#include <array>

#include "TiffPage.h"
#include "TiffRows.h"

TiffStripRows::TiffStripRows(TiffPage& first, TiffInput& input)
    : input_(input),
      pages_{&first},
      planeBytes_(std::size_t((first.Layout().planeRowBytes + 1) / 2 * 2)) {}

TiffStripRows::~TiffStripRows() = default;

DecodeOutcome TiffStripRows::Open() {
    const int planes = pages_.front()->Layout().planes;
    for (int p = 1; p < planes; ++p) {
        others_.push_back(std::make_unique<TiffPage>(input_));
        const DecodeOutcome opened = others_.back()->Open();
        if (opened != DecodeOutcome::Decoded) return opened;
        pages_.push_back(others_.back().get());
    }
    return DecodeOutcome::Decoded;
}

bool TiffStripRows::Read(int y, uchar* out) {
    for (size_t p = 0; p < pages_.size(); ++p)
        if (!pages_[p]->ReadRow(y, int(p), out + p * planeBytes_)) return false;
    return true;
}

void TiffStripRows::Convert(const uchar* row, TiffRows& rows, QRgb* out) const {
    // Eight slots are enough because the number of planes never exceeds TiffLayout's limit of
    // eight samples.
    std::array<const uchar*, 8> planes{};
    for (size_t p = 0; p < pages_.size(); ++p) planes[p] = row + p * planeBytes_;
    rows.Convert(planes.data(), out, pages_.front()->Layout().size.width());
}
