#include "JpegStreamDecoder.h"

#include <vector>

#include "JpegDecompressor.h"
#include "picture/inspect/PictureSize.h"
#include "picture/rows/RowShrinker.h"

namespace {

// libjpeg's part; the jump target is set here.
bool ReadRows(JpegDecompressor& jpeg, RowShrinker& shrinker, JSAMPLE* cmyk) {
    jpeg_decompress_struct& info = jpeg.Info();
    if (setjmp(jpeg.Jump())) return false;
    jpeg_start_decompress(&info);
    // A progressive file has been read whole by now: one that ended early
    // lacks the refinements of the scans cut off.
    if (jpeg_has_multiple_scans(&info) && jpeg.InputEnded()) return false;
    const int width = int(info.output_width);
    while (!shrinker.IsComplete()) {
        JSAMPROW row = cmyk ? cmyk : reinterpret_cast<JSAMPROW>(shrinker.Row());
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
        if (cmyk) JpegDecompressor::ToRgb(cmyk, shrinker.Row(), width);
        shrinker.Commit();
    }
    // Through the end-of-image marker: a file without one was cut short, and
    // is refused as the image readers' files are.
    jpeg_finish_decompress(&info);
    return !jpeg.InputEnded();
}

}  // namespace

StreamOutcome JpegStreamDecoder::Decode() {
    JpegDecompressor::DeviceInput input(device_, nullptr);
    JpegDecompressor jpeg(input);
    JpegDecompressor::Layout layout;
    if (const DecodeOutcome opened = jpeg.Open(layout); opened != DecodeOutcome::Decoded)
        return {opened, {}};
    RowShrinker shrinker(layout.output, PictureSize::Shrunk(layout.declared),
                         RowShrinker::Alpha::Opaque);
    if (!shrinker.IsValid()) return StreamOutcome::Fail();
    std::vector<JSAMPLE> cmyk(layout.cmyk ? size_t(layout.output.width()) * 4 : 0);
    if (!ReadRows(jpeg, shrinker, layout.cmyk ? cmyk.data() : nullptr))
        return StreamOutcome::Fail();
    return StreamOutcome::Done(shrinker.Take());
}
