#pragma once

#include <QRgb>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

#include "TiffLayout.h"

class TiffPage;
class TiffRows;

// A page's strips or tiles decoded a band of rows at a time: a band is one
// or more rows of pieces (a strip, or tiles side by side) in every plane,
// each piece decoded whole into its place, the rows then read across the
// pieces. Pieces decode independently, so any thread with a handle of its
// own may decode any of them.
class TiffBands {
public:
    // `budget` is what the bands held at once may take: one band at least,
    // a few when it allows.
    TiffBands(const TiffLayout& layout, std::size_t budget);

    // False where a band would be too large to hold, or a piece too large
    // to decode whole (a picture in one large strip): then the page is read
    // by rows.
    bool IsValid() const { return valid_; }
    int Count() const { return count_; }
    int Pieces() const { return pieces_; }
    std::size_t Bytes() const { return bytes_; }
    int Slots() const { return slots_; }
    int FirstRow(int band) const { return band * rows_; }
    int RowsOf(int band) const;

    // Decodes piece `piece` of band `band` with the page's handle into its
    // place in the band's memory; false when it can't be decoded.
    bool Make(TiffPage& page, int band, int piece, uchar* memory) const;
    // Row `row` of a band as QRgb, the picture's width.
    void ConvertRow(const uchar* memory, int row, TiffRows& rows, QRgb* out) const;

private:
    const TiffLayout& layout_;
    bool valid_ = false;
    int count_ = 0;
    // Rows of pieces a band, and the rows and pieces that makes.
    int pieceRowsPerBand_ = 1;
    int rows_ = 0;
    int pieces_ = 0;
    std::size_t bytes_ = 0;
    int slots_ = 1;
};
