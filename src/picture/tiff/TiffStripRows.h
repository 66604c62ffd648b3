#pragma once

#include <QRgb>
#include <QtGlobal>
#include <cstddef>
#include <memory>
#include <vector>

#include "picture/pipeline/DecodeOutcome.h"

class TiffInput;
class TiffPage;
class TiffRows;

// A page in strips too large to decode whole (a picture in one strip, as
// some writers make them), read a row at a time. libtiff reads a plane's
// strip from its start and on, so each plane after the first gets a handle
// of its own, which keeps its place.
class TiffStripRows {
public:
    // `first` is open and reads the first plane.
    TiffStripRows(TiffPage& first, TiffInput& input);
    ~TiffStripRows();

    // Opens the other planes' handles.
    DecodeOutcome Open();
    // A row of every plane, one after the other, each on whole 16-bit
    // samples.
    std::size_t Bytes() const { return planeBytes_ * pages_.size(); }
    // Row y of every plane into `out`, rows in order; false when one can't
    // be read.
    bool Read(int y, uchar* out);
    // A row as Read left it, as QRgb.
    void Convert(const uchar* row, TiffRows& rows, QRgb* out) const;

private:
    TiffInput& input_;
    std::vector<TiffPage*> pages_;
    std::vector<std::unique_ptr<TiffPage>> others_;
    std::size_t planeBytes_ = 0;
};
