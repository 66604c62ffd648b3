#include "PipelinedJpegDecoder.h"

#include "JpegDecompressor.h"
#include "picture/inspect/PictureSize.h"
#include "picture/memory/PageWarmer.h"
#include "picture/pipeline/DeviceInput.h"
#include "picture/pipeline/ReadProgress.h"
#include "picture/pipeline/RowRing.h"
#include "picture/rows/RowShrinker.h"

namespace {

// The worker's part: the rows as libjpeg gives them, QRgb or CMYK, into the
// ring, up to the cut when there is one. The jump target is set on this
// thread, which alone calls into libjpeg meanwhile.
bool MakeRows(JpegDecompressor& jpeg, RowRing& ring, JpegSplitPoint* split, bool awaitCut) {
    jpeg_decompress_struct& info = jpeg.Info();
    if (setjmp(jpeg.Jump())) return false;
    jpeg_start_decompress(&info);
    if (jpeg_has_multiple_scans(&info) && jpeg.InputEnded()) return false;
    if (split && awaitCut) split->AwaitDecision();
    while (info.output_scanline < info.output_height) {
        // The rest is the lower part's.
        if (split && !split->Next(int(info.output_scanline))) return true;
        JSAMPROW row = ring.Claim();
        if (!row) return false;  // the taker has stopped
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
        ring.Publish();
    }
    jpeg_finish_decompress(&info);
    return !jpeg.InputEnded();
}

// The calling thread's part: the worker's rows shrunk as they come.
bool TakeRows(RowRing& ring, ReadProgress& progress, RowShrinker& shrinker, bool cmyk) {
    const int width = shrinker.Source().width();
    while (!shrinker.IsComplete()) {
        uchar* row = ring.Take();
        if (!row) return false;
        if (cmyk) {
            JpegDecompressor::ToRgb(row, shrinker.Row(), width);
            shrinker.Commit();
        } else {
            shrinker.Commit(reinterpret_cast<QRgb*>(row));
        }
        ring.GiveBack();
        progress.Tell();
    }
    return true;
}

}  // namespace

StreamOutcome PipelinedJpegDecoder::Decode() {
    ReadProgress progress(device_, progress_);
    const qint64 headerStart = DeviceInput::Position(device_);
    JpegDecompressor::DeviceInput input(device_, &progress);
    JpegDecompressor jpeg(input);
    JpegDecompressor::Layout layout;
    if (const DecodeOutcome opened = jpeg.Open(layout); opened != DecodeOutcome::Decoded)
        return {opened, {}};
    RowShrinker shrinker(layout.output, PictureSize::Shrunk(layout.declared),
                         RowShrinker::Alpha::Opaque);
    if (!shrinker.IsValid()) return StreamOutcome::Fail();
    PageWarmer warmer(shrinker.Pixels(), shrinker.PixelBytes());
    // Declared before the ring, whose end waits for the worker that reads
    // through it.
    JpegTwoParts parts(device_, progress, split_);
    // Rows of four bytes a pixel either way, about 4 MB of them.
    const size_t rowBytes = size_t(layout.output.width()) * 4;
    RowRing ring(rowBytes, RowRing::SlotsFor(rowBytes));
    if (!ring.IsValid()) return StreamOutcome::Decline();
    ring.ShareIdleWork([&warmer] { return warmer.WarmNext(); });
    // A large baseline picture in a file is decoded in two parts at once.
    const bool cut =
        parts.Begin(jpeg, layout, headerStart, DeviceInput::Position(device_), shrinker);
    JpegSplitPoint* const split = cut ? &parts.Point() : nullptr;
    const bool awaitCut = parts.UpperWaits();
    if (!ring.Start(
            [&jpeg, split, awaitCut](RowRing& r) { return MakeRows(jpeg, r, split, awaitCut); }))
        return StreamOutcome::Decline();
    const bool taken = TakeRows(ring, progress, shrinker, layout.cmyk);
    const bool made = ring.Finish();
    wasSplit_ = cut && parts.WasSplit();
    if (!cut || !made || taken) {
        parts.Stop();
        progress.Tell();
        return taken && made ? StreamOutcome::Done(shrinker.Take()) : StreamOutcome::Fail();
    }
    // The upper part ended at the cut: the lower part's thread has the rest.
    const bool joined = parts.Join(shrinker, warmer);
    progress.Tell();
    // A lower part that failed is decoded again whole, on one thread, which
    // says what is wrong with the file as the image readers would.
    return joined ? StreamOutcome::Done(shrinker.Take()) : StreamOutcome::Decline();
}
