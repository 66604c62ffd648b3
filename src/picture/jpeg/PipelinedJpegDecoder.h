#pragma once

#include "JpegTwoParts.h"
#include "picture/pipeline/DecodeOutcome.h"
#include "picture/pipeline/DecodeProgress.h"

class QIODevice;

// Decodes a JPEG file as JpegStreamDecoder does, on two cores: a worker does
// libjpeg's part (reading, entropy decoding, the DCT, colour conversion)
// into a bounded ring of rows, and the calling thread shrinks them and
// tells the progress. A large baseline picture in a file is also cut in two
// (JpegTwoParts). The rows are the same either way.
class PipelinedJpegDecoder {
public:
    using Split = JpegTwoParts::Split;

    // The device is read from its current position, by the worker while it
    // runs; `progress` is told on the calling thread only.
    explicit PipelinedJpegDecoder(QIODevice& device, DecodeProgress progress = {}, Split split = {})
        : device_(device), progress_(std::move(progress)), split_(split) {}

    // Declined when no thread can be had, and when the lower part of a
    // picture cut in two fails: one thread then decodes the whole file and
    // says what is wrong with it.
    StreamOutcome Decode();
    // Whether the last decode was cut in two.
    bool WasSplit() const { return wasSplit_; }

private:
    QIODevice& device_;
    DecodeProgress progress_;
    Split split_;
    bool wasSplit_ = false;
};
