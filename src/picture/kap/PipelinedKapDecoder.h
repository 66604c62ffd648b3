#pragma once

#include "picture/pipeline/DecodeOutcome.h"
#include "picture/pipeline/DecodeProgress.h"

class QIODevice;

// Decodes a raster chart as KapStreamDecoder does, on two cores: a worker
// reads the file and decodes each row's runs into palette indexes, into a
// bounded ring of rows; the calling thread gives them their colours, shrinks
// them and tells the progress. Memory stays at the kept picture and a few
// rows, whatever the chart's size.
class PipelinedKapDecoder {
public:
    // The device is read from its current position, by the worker while it
    // runs; `progress` is told on the calling thread only.
    explicit PipelinedKapDecoder(QIODevice& device, DecodeProgress progress = {})
        : device_(device), progress_(std::move(progress)) {}

    // Declined when no thread can be had.
    StreamOutcome Decode();

private:
    QIODevice& device_;
    DecodeProgress progress_;
};
