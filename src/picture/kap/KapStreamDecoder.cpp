/*
 * Decodes a chart on the calling thread: each row's indexes go into one reused buffer, through the
 * palette into the shrinker's row, then are committed; the first bad row fails the picture.
 */
#include "KapStreamDecoder.h"

#include <vector>

#include "KapFile.h"
#include "KapRowDecoder.h"
#include "picture/inspect/PictureSize.h"
#include "picture/rows/RowShrinker.h"

StreamOutcome KapStreamDecoder::Decode() {
    KapFile file(device_);
    if (const DecodeOutcome opened = file.Open(); opened != DecodeOutcome::Decoded)
        return {opened, {}};
    const QSize size = file.Size();
    RowShrinker shrinker(size, PictureSize::Shrunk(size), RowShrinker::Alpha::Opaque);
    if (!shrinker.IsValid()) return StreamOutcome::Fail();
    KapRowDecoder rows(file.Input(), size.width(), file.BitsPerPixel());
    // The Slack bytes take a short run's 16-byte write past the row's end.
    std::vector<std::uint8_t> row(std::size_t(size.width()) + KapRowDecoder::Slack);
    for (int y = 0; y < size.height(); ++y) {
        if (!rows.Next(row.data())) return StreamOutcome::Fail();
        file.Palette().Expand(row.data(), shrinker.Row(), size.width());
        shrinker.Commit();
    }
    return StreamOutcome::Done(shrinker.Take());
}
