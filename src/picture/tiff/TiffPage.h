#pragma once

#include <QRgb>
#include <QSize>
#include <array>
#include <cstdint>
#include <memory>

#include "picture/pipeline/DecodeOutcome.h"
#include "picture/rows/RowShrinker.h"

class QIODevice;
class ReadProgress;
struct tiff;

// The first page of a TIFF file, read by libtiff from a device, row by row.
// It takes the common layouts: strips or tiles of interleaved unsigned
// samples; grey of 1 or 8 bits, black or white as zero, and of 16 bits,
// black as zero; palette of 8 bits; RGB of 8 or 16 bits with or without
// alpha; JPEG-compressed YCbCr. Others (separate planes, CMYK, Lab,
// floating point, tiles too large to hold a row of, ...) are declined and
// left to the image readers.
class TiffPage {
public:
    // Where the rows of samples go. Row gives room for the next one (null
    // when the taker has stopped), Done says it is filled.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual uchar* Row() = 0;
        virtual void Done() = 0;
    };

    // The file starts at the device's position. When `progress` is given,
    // each position reached is noted in it: the reading is a worker's.
    explicit TiffPage(QIODevice& device, ReadProgress* progress = nullptr);
    ~TiffPage();
    TiffPage(const TiffPage&) = delete;
    TiffPage& operator=(const TiffPage&) = delete;

    // Reads the page's tags: Decoded when its rows may be read here,
    // Declined when it is a layout left to the image readers, Refused when
    // it declares more than may be decoded, Failed when it can't be read.
    DecodeOutcome Open();

    QSize Size() const { return size_; }
    RowShrinker::Alpha Alpha() const;
    // The bytes of a row of samples, whole 16-bit samples where they are.
    std::uint64_t RowBytes() const { return rowBytes_; }
    // Every row in order into the sink; false when one can't be read.
    bool Read(Sink& sink);
    // A row of samples as QRgb, Size().width() pixels.
    void Convert(const uchar* in, QRgb* out) const;

    // The device as libtiff reads it, for the callbacks.
    struct File;

private:
    struct Layout;
    struct Close {
        void operator()(tiff* handle) const;
    };

    bool Understand();
    bool TilesFit() const;
    bool ReadStrips(Sink& sink);
    bool ReadTiles(Sink& sink);

    std::unique_ptr<File> file_;
    std::unique_ptr<Layout> layout_;
    std::unique_ptr<tiff, Close> tiff_;
    QSize size_;
    std::uint64_t rowBytes_ = 0;
};
