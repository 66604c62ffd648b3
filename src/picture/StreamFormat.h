#pragma once

#include "picture/inspect/PictureFormat.h"
#include "picture/pipeline/DecodeOutcome.h"
#include "picture/pipeline/DecodeProgress.h"

class QIODevice;

// A format decoded row by row, and its two ways in. Each reads the device
// from its current position and keeps memory to the kept size, whatever
// the file's.
struct StreamFormat {
    PictureFormat::Kind kind;
    // On the calling thread alone; the device's reads are its progress.
    StreamOutcome (*decode)(QIODevice& device);
    // On two cores, a worker reading the device; `progress` told on the
    // calling thread. Declined where only the single thread decides (a
    // layout it doesn't take, no thread to be had): it then decides from
    // the start.
    StreamOutcome (*decodePipelined)(QIODevice& device, const DecodeProgress& progress);

    // The entry of a kind, null for the formats the image readers take.
    static const StreamFormat* Of(PictureFormat::Kind kind);
};
