#include "TiffPage.h"

#include <tiffio.h>
#include <algorithm>
#include <cstdarg>
#include <limits>

#include "TiffInput.h"

struct TiffPage::Cursor {
    TiffInput* input = nullptr;
    qint64 position = 0;
};

namespace {

using Cursor = TiffPage::Cursor;

// The most any one allocation of libtiff may take: a strip's buffer, a table
// of strip offsets. Files written for reading by rows stay far below it; a
// lying one fails instead of allocating what it claims.
constexpr tmsize_t kMaxAllocation = tmsize_t(128) << 20;

tmsize_t ReadFile(thandle_t handle, void* data, tmsize_t size) {
    auto* cursor = static_cast<Cursor*>(handle);
    const qint64 read = cursor->input->ReadAt(cursor->position, data, qint64(size));
    if (read < 0) return -1;
    cursor->position += read;
    return tmsize_t(read);
}

tmsize_t WriteFile(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t SeekFile(thandle_t handle, toff_t offset, int whence) {
    auto* cursor = static_cast<Cursor*>(handle);
    constexpr toff_t failed = std::numeric_limits<toff_t>::max();
    const qint64 base = whence == SEEK_SET   ? 0
                        : whence == SEEK_CUR ? cursor->position
                        : whence == SEEK_END ? cursor->input->Size()
                                             : -1;
    // Offsets come from the file: keep the sum within range.
    if (base < 0 || offset > toff_t(std::numeric_limits<qint64>::max() - base)) return failed;
    cursor->position = base + qint64(offset);
    return toff_t(cursor->position);
}

int CloseFile(thandle_t) {
    return 0;
}

toff_t FileSize(thandle_t handle) {
    return toff_t(std::max<qint64>(0, static_cast<Cursor*>(handle)->input->Size()));
}

int NoMap(thandle_t, void**, toff_t*) {
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

// Errors and warnings are told by the return values; nothing is printed.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct FreeOptions {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

void TiffPage::Close::operator()(tiff* handle) const {
    TIFFClose(handle);
}

TiffPage::TiffPage(TiffInput& input) : cursor_(std::make_unique<Cursor>(Cursor{&input, 0})) {}

TiffPage::~TiffPage() = default;

DecodeOutcome TiffPage::Open() {
    const std::unique_ptr<TIFFOpenOptions, FreeOptions> options(TIFFOpenOptionsAlloc());
    if (!options) return DecodeOutcome::Failed;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
    // "m": no mapping, every byte through the input.
    tiff_.reset(TIFFClientOpenExt("picture", "rm", cursor_.get(), ReadFile, WriteFile, SeekFile,
                                  CloseFile, FileSize, NoMap, NoUnmap, options.get()));
    if (!tiff_) return DecodeOutcome::Failed;
    return layout_.Read(tiff_.get());
}

bool TiffPage::ReadPiece(std::uint32_t index, uchar* out, std::uint64_t bytes) {
    // A piece the file has no bytes for (a table of offsets shorter than
    // the picture) would be read, uncompressed, from the file's start.
    if (TIFFGetStrileByteCount(tiff_.get(), index) == 0) return false;
    const auto size = tmsize_t(bytes);
    const tmsize_t read = layout_.tiled ? TIFFReadEncodedTile(tiff_.get(), index, out, size)
                                        : TIFFReadEncodedStrip(tiff_.get(), index, out, size);
    return read == size;
}

bool TiffPage::ReadRow(int y, int plane, uchar* out) {
    return TIFFReadScanline(tiff_.get(), out, uint32_t(y), uint16_t(plane)) == 1;
}
