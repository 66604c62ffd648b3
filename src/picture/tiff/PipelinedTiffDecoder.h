#pragma once

#include "picture/pipeline/DecodeOutcome.h"
#include "picture/pipeline/DecodeProgress.h"

class QIODevice;

// Decodes a TIFF file as TiffStreamDecoder does, on two cores: a worker does
// libtiff's part (reading and decompressing) into a bounded ring of rows,
// and the calling thread converts and shrinks them and tells the progress.
class PipelinedTiffDecoder {
public:
    // The device is read from its current position, by the worker while it
    // runs; `progress` is told on the calling thread only.
    explicit PipelinedTiffDecoder(QIODevice& device, DecodeProgress progress = {})
        : device_(device), progress_(std::move(progress)) {}

    // Declined when no thread can be had.
    StreamOutcome Decode();

private:
    QIODevice& device_;
    DecodeProgress progress_;
};
