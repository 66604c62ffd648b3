#pragma once

#include "picture/pipeline/DecodeOutcome.h"
#include "picture/pipeline/DecodeProgress.h"

class QIODevice;

// Decodes a TIFF file as TiffStreamDecoder does, on two cores. Strips and
// tiles decode independently: two workers, each with a libtiff handle of
// its own reading the file at its own offsets, decode the pieces of a band
// between them (BandRing), while the calling thread converts and shrinks
// the band before and tells the progress. A page in strips too large to
// decode whole is read row by row by one worker, the calling thread
// converting and shrinking (RowRing).
class PipelinedTiffDecoder {
public:
    // The device is read from its current position, by the workers while
    // they run; `progress` is told on the calling thread only.
    explicit PipelinedTiffDecoder(QIODevice& device, DecodeProgress progress = {})
        : device_(device), progress_(std::move(progress)) {}

    // Declined when no thread, or no second handle, can be had.
    StreamOutcome Decode();

private:
    QIODevice& device_;
    DecodeProgress progress_;
};
