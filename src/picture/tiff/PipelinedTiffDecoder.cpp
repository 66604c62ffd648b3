/*
 * Decodes one TIFF page on two threads, feeding converted rows into a RowShrinker on the calling
 * thread. Decode opens the page and sizes the bands from the shrinker's memory. When TiffBands
 * allows, it takes the banded path: two workers, each with its own TiffPage, fill BandRing slots
 * with pieces while the caller converts each finished band row by row. Otherwise one worker reads
 * strip rows into a RowRing for the caller. On both paths idle ring time warms the shrinker's
 * pages, and progress is reported as a proportional file offset.
 */
#include "PipelinedTiffDecoder.h"

#include <algorithm>

#include "TiffBands.h"
#include "TiffInput.h"
#include "TiffPage.h"
#include "TiffRows.h"
#include "TiffStripRows.h"
#include "picture/inspect/PictureSize.h"
#include "picture/memory/PageWarmer.h"
#include "picture/pipeline/BandRing.h"
#include "picture/pipeline/ReadProgress.h"
#include "picture/pipeline/RowRing.h"
#include "picture/rows/RowShrinker.h"

namespace {

// What the bands held at once may take: half the kept picture, or 32 MB
// for a small one, which keeps a load within half as much again as the
// kept picture and 64 MB.
std::size_t BandBudget(const RowShrinker& shrinker) {
    // A 200 MB kept picture allows 100 MB of bands; a 20 MB one still gets 32 MB.
    return std::max(std::size_t(32) << 20, shrinker.PixelBytes() / 2);
}

// Notes how far the rows have come as a place in the file: the pieces
// lie anywhere in it, and two handles read it at once.
void NoteRows(ReadProgress& progress, const TiffInput& input, int rows, int height) {
    // Applies the share of rows done to the input's extent, computed in double: start 1000, size
    // 10,000,000 and 250 of 1000 rows give 2,501,000.
    progress.Note(input.Start() + qint64(double(input.Size()) * rows / height));
    progress.Tell();
}

class Pipeline {
public:
    Pipeline(QIODevice& device, const DecodeProgress& watcher, TiffInput& input, TiffPage& first,
             RowShrinker& shrinker)
        : progress_(device, watcher),
          input_(input),
          first_(first),
          shrinker_(shrinker),
          layout_(first.Layout()),
          rows_(layout_),
          warmer_(shrinker.Pixels(), shrinker.PixelBytes()) {}

    StreamOutcome Bands(const TiffBands& bands);
    StreamOutcome StripRows();

private:
    bool TakeBands(BandRing& ring, const TiffBands& bands);
    bool TakeRows(RowRing& ring, TiffStripRows& strips);

    ReadProgress progress_;
    TiffInput& input_;
    TiffPage& first_;
    RowShrinker& shrinker_;
    const TiffLayout& layout_;
    // Initialised from layout_, which must stay declared above it because members initialise in
    // declaration order.
    TiffRows rows_;
    PageWarmer warmer_;
};

StreamOutcome Pipeline::Bands(const TiffBands& bands) {
    // The second worker's own handle.
    TiffPage second(input_);
    if (second.Open() != DecodeOutcome::Decoded) return StreamOutcome::Decline();
    // The worker index picks the handle: worker 0 reads with the caller's first page, worker 1
    // with the second.
    TiffPage* const pages[] = {&first_, &second};
    BandRing ring(bands.Bytes(), bands.Slots(), bands.Count(), bands.Pieces());
    if (!ring.IsValid()) return StreamOutcome::Decline();
    ring.ShareIdleWork([this] { return warmer_.WarmNext(); });
    if (!ring.Start(2, [&bands, &pages](int worker, int band, int piece, std::uint8_t* memory) {
            return bands.Make(*pages[worker], band, piece, memory);
        }))
        return StreamOutcome::Decline();
    const bool taken = TakeBands(ring, bands);
    // A band the caller failed to take makes the decode fail even when the workers succeeded.
    const bool made = taken && ring.Succeeded();
    return made ? StreamOutcome::Done(shrinker_.Take()) : StreamOutcome::Fail();
}

bool Pipeline::TakeBands(BandRing& ring, const TiffBands& bands) {
    const int height = layout_.size.height();
    for (int b = 0; b < bands.Count(); ++b) {
        const std::uint8_t* band = ring.Take();
        if (!band) return false;
        for (int r = 0; r < bands.RowsOf(b); ++r) {
            bands.ConvertRow(band, r, rows_, shrinker_.Row());
            shrinker_.Commit();
        }
        // Handing the slot back lets the workers decode a later band into it; progress is then
        // noted at this band's last row.
        ring.GiveBack();
        NoteRows(progress_, input_, bands.FirstRow(b) + bands.RowsOf(b), height);
    }
    return true;
}

StreamOutcome Pipeline::StripRows() {
    TiffStripRows strips(first_, input_);
    if (strips.Open() != DecodeOutcome::Decoded) return StreamOutcome::Decline();
    // Rows of every plane, about 4 MB of them.
    const std::size_t bytes = std::max<std::size_t>(strips.Bytes(), 2);
    RowRing ring(bytes, RowRing::SlotsFor(bytes));
    if (!ring.IsValid()) return StreamOutcome::Decline();
    ring.ShareIdleWork([this] { return warmer_.WarmNext(); });
    const int height = layout_.size.height();
    if (!ring.Start([&strips, height](RowRing& r) {
            for (int y = 0; y < height; ++y) {
                std::uint8_t* row = r.Claim();
                // A null slot or a failed read stops the worker early, returning false.
                if (!row || !strips.Read(y, row)) return false;
                r.Publish();
            }
            return true;
        }))
        return StreamOutcome::Decline();
    const bool taken = TakeRows(ring, strips);
    // Finish is evaluated first, so it runs even when taking stopped early.
    const bool made = ring.Finish() && taken;
    return made ? StreamOutcome::Done(shrinker_.Take()) : StreamOutcome::Fail();
}

bool Pipeline::TakeRows(RowRing& ring, TiffStripRows& strips) {
    const int height = layout_.size.height();
    // Ends on the shrinker's own count of rows, not on the height.
    while (!shrinker_.IsComplete()) {
        const std::uint8_t* row = ring.Take();
        if (!row) return false;
        strips.Convert(row, rows_, shrinker_.Row());
        shrinker_.Commit();
        ring.GiveBack();
        // For a 1000-row page, progress is noted at 64, 128, … 960 and then 1000.
        if (shrinker_.RowsIn() % 64 == 0 || shrinker_.IsComplete())
            NoteRows(progress_, input_, shrinker_.RowsIn(), height);
    }
    return true;
}

}  // namespace

StreamOutcome PipelinedTiffDecoder::Decode() {
    TiffInput input(device_);
    TiffPage first(input);
    const DecodeOutcome opened = first.Open();
    // Any outcome of opening other than Decoded is passed on unchanged, with no picture.
    if (opened != DecodeOutcome::Decoded) return {opened, {}};
    const TiffLayout& layout = first.Layout();
    RowShrinker shrinker(layout.size, PictureSize::Shrunk(layout.size), layout.alphaKind);
    if (!shrinker.IsValid()) return StreamOutcome::Fail();
    // An invalid TiffBands (a band or strip too large) selects reading by rows.
    const TiffBands bands(layout, BandBudget(shrinker));
    Pipeline decode(device_, progress_, input, first, shrinker);
    return bands.IsValid() ? decode.Bands(bands) : decode.StripRows();
}
