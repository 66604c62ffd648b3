#pragma once

#include "picture/pipeline/DecodeOutcome.h"

class QIODevice;

// Decodes the first page of a TIFF file into a picture of the kept size, on
// the calling thread alone: a band of strips or tiles at a time, or row by
// row where a strip is too large to decode whole (TiffLayout says which
// layouts). PipelinedTiffDecoder does the same on two cores, and is tested
// against this one.
class TiffStreamDecoder {
public:
    explicit TiffStreamDecoder(QIODevice& device) : device_(device) {}

    // The device is read from its current position, where the file starts.
    StreamOutcome Decode();

private:
    QIODevice& device_;
};
