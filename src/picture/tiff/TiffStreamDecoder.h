#pragma once

#include "picture/pipeline/DecodeOutcome.h"

class QIODevice;

// Decodes the first page of a TIFF file row by row into a picture of the
// kept size, on the calling thread (TiffPage says which layouts).
// PipelinedTiffDecoder does the same on two cores.
class TiffStreamDecoder {
public:
    explicit TiffStreamDecoder(QIODevice& device) : device_(device) {}

    // The device is read from its current position, where the file starts.
    StreamOutcome Decode();

private:
    QIODevice& device_;
};
