/*
 * Pairs each picture kind that has a row-by-row decoder with a one-thread and a two-thread decode
 * function. Each function constructs its decoder on the device and calls Decode. Of looks a kind
 * up, returning null for kinds without such decoders.
 */
#include "StreamFormat.h"

#include "picture/jpeg/JpegStreamDecoder.h"
#include "picture/jpeg/PipelinedJpegDecoder.h"
#include "picture/kap/KapStreamDecoder.h"
#include "picture/kap/PipelinedKapDecoder.h"
#include "picture/png/PipelinedPngDecoder.h"
#include "picture/png/PngStreamDecoder.h"
#include "picture/tiff/PipelinedTiffDecoder.h"
#include "picture/tiff/TiffStreamDecoder.h"

namespace {

using Kind = PictureFormat::Kind;

template <typename Decoder>
StreamOutcome OnOneThread(QIODevice& device) {
    return Decoder(device).Decode();
}

template <typename Decoder>
StreamOutcome OnTwoThreads(QIODevice& device, const DecodeProgress& progress) {
    return Decoder(device, progress).Decode();
}

// A kind left out of this table gets null from Of, and its files go to the image readers instead.
constexpr StreamFormat kFormats[] = {
    {Kind::Png, OnOneThread<PngStreamDecoder>, OnTwoThreads<PipelinedPngDecoder>},
    {Kind::Jpeg, OnOneThread<JpegStreamDecoder>, OnTwoThreads<PipelinedJpegDecoder>},
    {Kind::Tiff, OnOneThread<TiffStreamDecoder>, OnTwoThreads<PipelinedTiffDecoder>},
    {Kind::Kap, OnOneThread<KapStreamDecoder>, OnTwoThreads<PipelinedKapDecoder>},
};

}  // namespace

// A linear search over the table's four entries.
const StreamFormat* StreamFormat::Of(PictureFormat::Kind kind) {
    for (const StreamFormat& format : kFormats)
        if (format.kind == kind) return &format;
    return nullptr;
}
