#pragma once

#include <QSize>
#include <optional>

#include "KapHeader.h"
#include "KapInput.h"
#include "picture/pipeline/DecodeOutcome.h"

class QIODevice;
class ReadProgress;

// A raster chart opened for its rows, by the decoders on one thread and on
// two alike: its header read, its row index looked for (only ever to check
// and to find where the rows end), and the input left at the first row.
class KapFile {
public:
    // The device is read from its current position, where the file starts;
    // `progress`, when given, is noted each read.
    explicit KapFile(QIODevice& device, ReadProgress* progress = nullptr)
        : device_(device), progress_(progress) {}

    // Decoded when the rows may be read; Refused when the size is past what
    // may be decoded row by row; Declined when the content isn't a chart's;
    // Failed when the header or the index is damaged.
    DecodeOutcome Open();

    // Once open: the rows there are, and what they need.
    QSize Size() const { return size_; }
    int BitsPerPixel() const { return header_.bitsPerPixel; }
    const KapPalette& Palette() const { return header_.palette; }
    KapInput& Input() { return *input_; }
    // Where the file ends in the device, once its rows are read.
    qint64 End() const { return end_; }

private:
    QIODevice& device_;
    ReadProgress* progress_ = nullptr;
    std::optional<KapInput> input_;
    KapHeader header_;
    QSize size_;
    qint64 end_ = -1;
};
