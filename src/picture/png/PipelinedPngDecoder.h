#pragma once

#include "picture/pipeline/DecodeOutcome.h"
#include "picture/pipeline/DecodeProgress.h"

class QIODevice;

// Decodes a PNG file on two cores: a worker reads the file and inflates its
// one zlib stream, which only one core can do, into a bounded ring of rows;
// the calling thread unfilters, expands and shrinks them, and tells the
// progress. Memory stays at the kept picture and a few rows.
//
// It takes every non-interlaced layout. What it declines, it has decided
// nothing about, and the single-threaded decoder (libpng with zlib) takes
// the file from the start: interlaced files, headers it doesn't vouch for,
// and anything odd after the rows (data past the end of the stream, a
// stream the fast inflater refuses) that libpng may judge otherwise. A file
// cut short or with a damaged chunk fails here.
class PipelinedPngDecoder {
public:
    // The device is read from its current position, by the worker while it
    // runs; `progress` is told on the calling thread only.
    PipelinedPngDecoder(QIODevice& device, DecodeProgress progress = {})
        : device_(device), progress_(std::move(progress)) {}

    StreamOutcome Decode();

private:
    QIODevice& device_;
    DecodeProgress progress_;
};
