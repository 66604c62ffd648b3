#pragma once

#include "picture/pipeline/DecodeOutcome.h"

class QIODevice;

// Decodes a PNG file row by row into a picture of the kept size, so that
// memory goes with that size and not with the file's (libpng underneath).
// Interlaced files, whose last pass completes every row, go to
// InterlacedPngDecoder.
class PngStreamDecoder {
public:
    explicit PngStreamDecoder(QIODevice& device) : device_(device) {}

    // The device is read from its current position.
    StreamOutcome Decode();

private:
    QIODevice& device_;
};
