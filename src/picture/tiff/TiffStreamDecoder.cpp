/*
 * Decodes the first page of a TIFF file on one thread. It opens the page, builds a shrinker for
 * the kept size, and then feeds the shrinker QRgb rows. The rows come band by band when TiffBands
 * is valid, and otherwise row by row through TiffStripRows. Any read failure yields a failed
 * outcome rather than a partial picture.
 */
#include "TiffStreamDecoder.h"

#include <vector>

#include "TiffBands.h"
#include "TiffInput.h"
#include "TiffPage.h"
#include "TiffRows.h"
#include "TiffStripRows.h"
#include "picture/inspect/PictureSize.h"
#include "picture/memory/MappedBuffer.h"
#include "picture/rows/RowShrinker.h"

namespace {

// Each band's pieces decoded, then its rows converted and shrunk.
bool ReadBands(TiffPage& page, const TiffBands& bands, TiffRows& rows, RowShrinker& shrinker) {
    // A single buffer is reused for each band in turn; all of a band's pieces are decoded before
    // its rows are converted.
    const MappedBuffer band(bands.Bytes(), MappedBuffer::Pages::Ordinary);
    if (band.IsEmpty()) return false;
    for (int b = 0; b < bands.Count(); ++b) {
        for (int piece = 0; piece < bands.Pieces(); ++piece)
            if (!bands.Make(page, b, piece, band.Data())) return false;
        for (int r = 0; r < bands.RowsOf(b); ++r) {
            bands.ConvertRow(band.Data(), r, rows, shrinker.Row());
            shrinker.Commit();
        }
    }
    return true;
}

bool ReadStripRows(TiffStripRows& strips, TiffRows& rows, RowShrinker& shrinker) {
    if (strips.Open() != DecodeOutcome::Decoded) return false;
    // Whole 16-bit samples, aligned for them.
    std::vector<quint16> row((strips.Bytes() + 1) / 2);
    auto* bytes = reinterpret_cast<uchar*>(row.data());
    // Runs until the shrinker holds every row; a row that fails to read ends the loop early.
    for (int y = 0; !shrinker.IsComplete(); ++y) {
        if (!strips.Read(y, bytes)) return false;
        strips.Convert(bytes, rows, shrinker.Row());
        shrinker.Commit();
    }
    return true;
}

}  // namespace

StreamOutcome TiffStreamDecoder::Decode() {
    TiffInput input(device_);
    TiffPage page(input);
    const DecodeOutcome opened = page.Open();
    if (opened != DecodeOutcome::Decoded) return {opened, {}};
    const TiffLayout& layout = page.Layout();
    const TiffBands bands(layout, 0);
    RowShrinker shrinker(layout.size, PictureSize::Shrunk(layout.size), layout.alphaKind);
    if (!shrinker.IsValid()) return StreamOutcome::Fail();
    TiffRows rows(layout);
    TiffStripRows strips(page, input);
    const bool read = bands.IsValid() ? ReadBands(page, bands, rows, shrinker)
                                      : ReadStripRows(strips, rows, shrinker);
    return read ? StreamOutcome::Done(shrinker.Take()) : StreamOutcome::Fail();
}
