#pragma once

#include <QRgb>
#include <QSize>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "picture/pipeline/DecodeOutcome.h"

class QIODevice;
class ReadProgress;

// libjpeg's decompressor over an input of ours, destroyed with it.
//
// libjpeg reports errors through error_exit, which must not return; here it
// jumps back to the function that called into libjpeg: every such function
// sets the jump target first (`if (setjmp(Jump())) return false;`) and
// holds nothing that needs a destructor, nor do the callbacks, so a jump
// skips no C++ clean-up.
class JpegDecompressor {
public:
    // Where the compressed bytes come from, called from libjpeg's callbacks:
    // nothing may throw.
    class Input {
    public:
        virtual ~Input() = default;
        // Up to `capacity` bytes: the count, 0 at the end.
        virtual std::size_t Read(std::uint8_t* buffer, std::size_t capacity) noexcept = 0;
        // Moves `count` bytes on without reading them; false where the input
        // can only read through them.
        virtual bool Skip(qint64 count) noexcept = 0;
    };

    // A device from its position; each position reached is noted in
    // `progress` when given, as the reading is then a worker's.
    class DeviceInput final : public Input {
    public:
        DeviceInput(QIODevice& device, ReadProgress* progress)
            : device_(device), progress_(progress) {}
        std::size_t Read(std::uint8_t* buffer, std::size_t capacity) noexcept override;
        bool Skip(qint64 count) noexcept override;

    private:
        QIODevice& device_;
        ReadProgress* progress_;
    };

    // What the header says, and how the rows come out: QRgb straight from
    // libjpeg where it can convert, else CMYK to convert with ToRgb; reduced
    // in the DCT by the largest power of two that keeps the kept size.
    struct Layout {
        bool multiScan = false;
        bool cmyk = false;
        QSize declared;
        QSize output;
        // Whether the picture may be decoded row by row: a progressive one
        // holds all its coefficients first, so it is held to the image
        // readers' bound.
        bool Admissible() const;
    };

    explicit JpegDecompressor(Input& input);
    ~JpegDecompressor();
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;

    bool IsValid() const { return created_; }
    jpeg_decompress_struct& Info() { return info_; }
    std::jmp_buf& Jump() { return errors_.jump; }
    // Reads from now on from another input; what is buffered stays.
    void SetInput(Input& input);
    // Whether the input ended before the end-of-image marker.
    bool InputEnded() const;
    // Bytes read from the input and not yet taken by libjpeg.
    std::size_t Buffered() const { return info_.src ? info_.src->bytes_in_buffer : 0; }

    // Reads the markers up to the first scan, chooses the output, and says
    // whether the picture may be decoded: Decoded, Failed (no
    // decompressor, or a header it can't read) or Refused.
    DecodeOutcome Open(Layout& layout);
    // Reads the markers up to the first scan and sets the output as given:
    // the lower part of a picture decoded in two.
    bool ReadHeader(J_COLOR_SPACE colours, unsigned scale);

    // Inverted CMYK, as Adobe's programs write it and the image readers
    // take it.
    static void ToRgb(const JSAMPLE* cmyk, QRgb* out, int width);

private:
    // Open's reading of the markers and choice of the output.
    bool ReadHeader(Layout& layout);

    struct Errors {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };

public:
    // libjpeg's source manager over an Input, for the callbacks.
    struct Source;

private:
    jpeg_decompress_struct info_{};
    Errors errors_{};
    jpeg_progress_mgr scans_{};
    std::unique_ptr<Source> source_;
    bool created_ = false;
};
