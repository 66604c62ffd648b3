#pragma once

#include "picture/pipeline/DecodeOutcome.h"

class QIODevice;

// Decodes a raster chart (BSB/KAP, and the NO1 variant) row by row into a
// picture of the kept size, on the calling thread: the day palette, no
// georeferencing. PipelinedKapDecoder does the same on two cores.
class KapStreamDecoder {
public:
    explicit KapStreamDecoder(QIODevice& device) : device_(device) {}

    // The device is read from its current position, where the file starts.
    StreamOutcome Decode();

private:
    QIODevice& device_;
};
