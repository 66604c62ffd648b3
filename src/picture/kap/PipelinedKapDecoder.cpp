#include "PipelinedKapDecoder.h"

#include <algorithm>

#include "KapFile.h"
#include "KapRowDecoder.h"
#include "picture/inspect/PictureSize.h"
#include "picture/memory/PageWarmer.h"
#include "picture/pipeline/ReadProgress.h"
#include "picture/pipeline/RowRing.h"
#include "picture/rows/RowShrinker.h"

namespace {

// The ring holds about this much, in layout of several rows each: a chart's
// row takes a few microseconds to decode, so that handing each over alone
// would wake the other thread as often, and the two would take turns
// rather than work side by side.
constexpr std::size_t kSlotBytes = 256 << 10;
constexpr int kMostRowsPerSlot = 64;

struct SlotLayout {
    std::size_t rowBytes = 0;
    int rowsPerSlot = 1;
    int height = 0;
    // The rows in the slot that starts at row y.
    int RowsFrom(int y) const { return std::min(rowsPerSlot, height - y); }
};

// The worker's part: every row's runs into the ring, then the file's end
// noted, the index having been read already.
bool DecodeRows(KapFile& file, const SlotLayout& layout, ReadProgress& progress, RowRing& ring) {
    KapRowDecoder rows(file.Input(), file.Size().width(), file.BitsPerPixel());
    for (int y = 0; y < layout.height; y += layout.rowsPerSlot) {
        std::uint8_t* slot = ring.Claim();
        if (!slot) return false;
        for (int i = 0; i < layout.RowsFrom(y); ++i)
            if (!rows.Next(slot + layout.rowBytes * std::size_t(i))) return false;
        ring.Publish();
    }
    progress.Note(file.End());
    return true;
}

// The calling thread's part: the worker's rows given their colours and
// shrunk as they come.
bool TakeRows(RowRing& ring, const SlotLayout& layout, ReadProgress& progress,
              const KapPalette& palette, RowShrinker& shrinker) {
    const int width = shrinker.Source().width();
    while (!shrinker.IsComplete()) {
        const std::uint8_t* slot = ring.Take();
        if (!slot) return false;
        for (int i = layout.RowsFrom(shrinker.RowsIn()); i > 0; --i) {
            palette.Expand(slot, shrinker.Row(), width);
            shrinker.Commit();
            slot += layout.rowBytes;
        }
        ring.GiveBack();
        progress.Tell();
    }
    return true;
}

}  // namespace

StreamOutcome PipelinedKapDecoder::Decode() {
    ReadProgress progress(device_, progress_);
    KapFile file(device_, &progress);
    if (const DecodeOutcome opened = file.Open(); opened != DecodeOutcome::Decoded)
        return {opened, {}};
    const QSize size = file.Size();
    RowShrinker shrinker(size, PictureSize::Shrunk(size), RowShrinker::Alpha::Opaque);
    if (!shrinker.IsValid()) return StreamOutcome::Fail();
    SlotLayout layout;
    layout.rowBytes = std::size_t(size.width()) + KapRowDecoder::Slack;
    layout.rowsPerSlot =
        int(std::clamp<std::size_t>(kSlotBytes / layout.rowBytes, 1, kMostRowsPerSlot));
    layout.height = size.height();
    const std::size_t slotBytes = layout.rowBytes * std::size_t(layout.rowsPerSlot);
    // What the worker uses outlives the ring, whose end waits for it.
    PageWarmer warmer(shrinker.Pixels(), shrinker.PixelBytes());
    RowRing ring(slotBytes, RowRing::SlotsFor(slotBytes));
    if (!ring.IsValid()) return StreamOutcome::Decline();
    ring.ShareIdleWork([&warmer] { return warmer.WarmNext(); });
    if (!ring.Start([&file, &layout, &progress](RowRing& r) {
            return DecodeRows(file, layout, progress, r);
        }))
        return StreamOutcome::Decline();
    const bool taken = TakeRows(ring, layout, progress, file.Palette(), shrinker);
    const bool made = ring.Finish();
    progress.Tell();
    return taken && made ? StreamOutcome::Done(shrinker.Take()) : StreamOutcome::Fail();
}
