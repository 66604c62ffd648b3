#pragma once

#include <QtGlobal>
#include <cstdint>
#include <memory>

#include "TiffLayout.h"
#include "picture/pipeline/DecodeOutcome.h"

class TiffInput;
struct tiff;

// The first page of a TIFF file through one libtiff handle of its own,
// reading at its own position in the input: several pages may read one
// file, each on its thread. TiffLayout says which layouts are taken.
class TiffPage {
public:
    explicit TiffPage(TiffInput& input);
    ~TiffPage();
    TiffPage(const TiffPage&) = delete;
    TiffPage& operator=(const TiffPage&) = delete;

    // Reads the page's tags: Decoded when its rows may be read here,
    // Declined when it is a layout left to the image readers, Refused when
    // it declares more than may be decoded, Failed when it can't be read.
    DecodeOutcome Open();
    const TiffLayout& Layout() const { return layout_; }

    // Strip or tile `index` decoded whole into out, which has room for
    // `bytes`, its size; false when it can't be decoded to that size.
    bool ReadPiece(std::uint32_t index, uchar* out, std::uint64_t bytes);
    // Row y of a plane of a page in strips, rows read in order
    // (Layout().planeRowBytes of them); false when it can't be read.
    bool ReadRow(int y, int plane, uchar* out);

    // Where a handle reads, for libtiff's callbacks.
    struct Cursor;

private:
    struct Close {
        void operator()(tiff* handle) const;
    };

    std::unique_ptr<Cursor> cursor_;
    TiffLayout layout_;
    std::unique_ptr<tiff, Close> tiff_;
};
