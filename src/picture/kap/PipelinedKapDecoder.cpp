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

// The ring holds about this much, in whole rows.
constexpr std::size_t kRingBytes = 4 << 20;
constexpr int kFewestSlots = 4, kMostSlots = 64;

// The worker's part: every row's runs into the ring, then the file's end
// noted, the index having been read already.
bool DecodeRows(KapFile& file, ReadProgress& progress, RowRing& ring) {
    KapRowDecoder rows(file.Input(), file.Size().width(), file.BitsPerPixel());
    for (int y = 0; y < file.Size().height(); ++y) {
        std::uint8_t* row = ring.Claim();
        if (!row || !rows.Next(row)) return false;
        ring.Publish();
    }
    progress.Note(file.End());
    return true;
}

// The calling thread's part: the worker's rows given their colours and
// shrunk as they come.
bool TakeRows(RowRing& ring, ReadProgress& progress, const KapPalette& palette,
              RowShrinker& shrinker) {
    const int width = shrinker.Source().width();
    while (!shrinker.IsComplete()) {
        const std::uint8_t* row = ring.Take();
        if (!row) return false;
        palette.Expand(row, shrinker.Row(), width);
        shrinker.Commit();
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
    const std::size_t rowBytes = std::size_t(size.width()) + KapRowDecoder::Slack;
    const int slotCount =
        int(std::clamp<std::size_t>(kRingBytes / rowBytes, kFewestSlots, kMostSlots));
    // What the worker uses outlives the ring, whose end waits for it.
    PageWarmer warmer(shrinker.Pixels(), shrinker.PixelBytes());
    RowRing ring(rowBytes, slotCount);
    if (!ring.IsValid()) return StreamOutcome::Decline();
    ring.ShareIdleWork([&warmer] { return warmer.WarmNext(); });
    if (!ring.Start([&file, &progress](RowRing& r) { return DecodeRows(file, progress, r); }))
        return StreamOutcome::Decline();
    const bool taken = TakeRows(ring, progress, file.Palette(), shrinker);
    while (ring.Take()) ring.GiveBack();
    const bool made = ring.Succeeded();
    progress.Tell();
    return taken && made ? StreamOutcome::Done(shrinker.Take()) : StreamOutcome::Fail();
}
