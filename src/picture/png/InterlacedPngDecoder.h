#pragma once

#include "picture/pipeline/DecodeOutcome.h"
#include "picture/pipeline/DecodeProgress.h"

class QIODevice;

// Decodes an interlaced (Adam7) PNG file row by row into a picture of the
// kept size, the same pixels as the file would give without interlacing,
// in memory of a few rows whatever its size.
//
// The seven passes are pictures of their own, one after another in the one
// zlib stream, and a row of the picture takes pixels from up to four of
// them, the last pass coming after the other six have ended. Rather than
// holding the first six, the stream is read twice: once through, checking
// every chunk and the stream's end, and keeping the inflater's state where
// each pass begins (a few tens of kilobytes each); then with an inflater
// for each pass, started from its state and reading the file where that
// pass's data lies, each giving its rows as the picture's rows need them.
// Everything on the calling thread.
class InterlacedPngDecoder {
public:
    // The device is read from its current position, where the file starts,
    // and is moved about; `progress` is told how far the two readings have
    // come together.
    explicit InterlacedPngDecoder(QIODevice& device, DecodeProgress progress = {})
        : device_(device), progress_(std::move(progress)) {}

    // Declined for what the image readers should judge: a file that isn't
    // interlaced, a header or an ending this reader doesn't vouch for, a
    // device it can't move about in.
    StreamOutcome Decode();

private:
    QIODevice& device_;
    DecodeProgress progress_;
};
