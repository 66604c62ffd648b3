#include "PipelinedTiffDecoder.h"

#include <algorithm>

#include "TiffPage.h"
#include "picture/inspect/PictureSize.h"
#include "picture/memory/PageWarmer.h"
#include "picture/pipeline/ReadProgress.h"
#include "picture/pipeline/RowRing.h"
#include "picture/rows/RowShrinker.h"

namespace {

// The worker's side: each row of samples into the ring.
class RingSink : public TiffPage::Sink {
public:
    explicit RingSink(RowRing& ring) : ring_(ring) {}
    uchar* Row() override {
        if (!claimed_) claimed_ = ring_.Claim();
        return claimed_;
    }
    void Done() override {
        ring_.Publish();
        claimed_ = nullptr;
    }

private:
    RowRing& ring_;
    uchar* claimed_ = nullptr;
};

// The calling thread's part: the worker's rows converted and shrunk as they
// come.
bool TakeRows(RowRing& ring, ReadProgress& progress, const TiffPage& page, RowShrinker& shrinker) {
    while (!shrinker.IsComplete()) {
        const uchar* row = ring.Take();
        if (!row) return false;
        page.Convert(row, shrinker.Row());
        shrinker.Commit();
        ring.GiveBack();
        progress.Tell();
    }
    return true;
}

}  // namespace

StreamOutcome PipelinedTiffDecoder::Decode() {
    ReadProgress progress(device_, progress_);
    TiffPage page(device_, &progress);
    const DecodeOutcome opened = page.Open();
    if (opened != DecodeOutcome::Decoded) return {opened, {}};
    RowShrinker shrinker(page.Size(), PictureSize::Shrunk(page.Size()), page.Alpha());
    if (!shrinker.IsValid()) return StreamOutcome::Fail();
    // Rows of samples, about 4 MB of them, whole 16-bit samples.
    const size_t slotBytes = size_t((page.RowBytes() + 1) / 2 * 2);
    PageWarmer warmer(shrinker.Pixels(), shrinker.PixelBytes());
    RowRing ring(slotBytes, int(std::clamp<size_t>((size_t(4) << 20) / slotBytes, 4, 64)));
    if (!ring.IsValid()) return StreamOutcome::Decline();
    ring.ShareIdleWork([&warmer] { return warmer.WarmNext(); });
    if (!ring.Start([&page](RowRing& r) {
            RingSink sink(r);
            return page.Read(sink);
        }))
        return StreamOutcome::Decline();
    const bool taken = TakeRows(ring, progress, page, shrinker);
    while (ring.Take()) ring.GiveBack();
    const bool made = ring.Succeeded();
    progress.Tell();
    return taken && made ? StreamOutcome::Done(shrinker.Take()) : StreamOutcome::Fail();
}
