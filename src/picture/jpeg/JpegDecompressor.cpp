/*
 * Wraps libjpeg's decompressor around an Input. The constructor installs error handlers that jump
 * back to the calling function, a source manager that pulls bytes into a 64 KiB buffer, a progress
 * monitor that caps the number of scans, and a memory limit. Open reads the markers, picks the
 * output colour space and the smallest DCT scale that still covers the kept size, then checks
 * whether the picture is admissible. The other ReadHeader takes the colour space and scale from
 * its caller instead.
 */
#include "JpegDecompressor.h"

#include <jerror.h>
#include <QIODevice>
#include <algorithm>
#include <limits>

#include "picture/inspect/PictureSize.h"
#include "picture/pipeline/DeviceInput.h"
#include "picture/pipeline/ReadProgress.h"

namespace {

// More scans than any encoder writes; a file made of thousands of tiny scans
// would otherwise pass over every coefficient thousands of times.
constexpr int kMaxScans = 100;
// The coefficients of a progressive picture at the image readers' bound,
// four channels of two bytes a sample, and room for the rest (as much as a
// long holds where it is 32 bits).
constexpr long kMaxDecoderMemory = long(std::min<qint64>(
    PictureSize::MaxDeclaredPixels * 8 + (qint64(64) << 20), std::numeric_limits<long>::max()));
// Fill reads this much at a time, and Skip reads through in chunks of this size.
constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

struct JpegDecompressor::Source {
    jpeg_source_mgr manager;
    Input* input = nullptr;
    // Set when the input ended before its end-of-image marker.
    bool ended = false;
    JOCTET buffer[kBufferSize];
};

namespace {

using Source = JpegDecompressor::Source;

[[noreturn]] void Fail(j_common_ptr info) {
    std::longjmp(*reinterpret_cast<std::jmp_buf*>(info->client_data), 1);
}

void Warn(j_common_ptr info, int level) {
    // Entropy-coded data that stops short: the pixels past it would be made
    // up, so the file counts as corrupt. Other warnings are recoverable.
    if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER) Fail(info);
}

void Quiet(j_common_ptr) {}

// libjpeg calls this periodically while decoding, so a file past kMaxScans aborts through Fail,
// and the function that set the jump returns false.
void CountScans(j_common_ptr info) {
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        Fail(info);
}

void Start(j_decompress_ptr) {}
void End(j_decompress_ptr) {}

// Always returns TRUE, so libjpeg never suspends. Once the input is exhausted, every later call
// supplies the two-byte marker again and sets `ended`, which InputEnded reports.
boolean Fill(j_decompress_ptr info) {
    auto* source = reinterpret_cast<Source*>(info->src);
    std::size_t length = source->input->Read(source->buffer, kBufferSize);
    if (length == 0) {
        // What libjpeg expects at the end: an end-of-image marker of our own.
        source->ended = true;
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        length = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = length;
    return TRUE;
}

// A skip that lies within the buffer just moves the pointer. Otherwise the buffer is discarded and
// the rest is skipped in the input, or read through. For example, with 100 bytes buffered and a
// count of 70000, beyond is 69900; two reads of 65536 leave it at -61172, so the next byte sits at
// buffer+4364 with 61172 bytes left.
void Skip(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    auto* source = reinterpret_cast<Source*>(info->src);
    const std::size_t bytes = std::size_t(count);
    if (bytes <= source->manager.bytes_in_buffer) {
        source->manager.next_input_byte += bytes;
        source->manager.bytes_in_buffer -= bytes;
        return;
    }
    qint64 beyond = qint64(bytes - source->manager.bytes_in_buffer);
    source->manager.bytes_in_buffer = 0;
    if (source->input->Skip(beyond)) return;
    // Read through; past the end, the next read finds nothing and ends the
    // picture.
    std::size_t read = 0;
    while (beyond > 0 && (read = source->input->Read(source->buffer, kBufferSize)) > 0)
        beyond -= qint64(read);
    // The last read went past the skipped span, so its tail stays buffered for libjpeg.
    if (beyond < 0) {
        source->manager.next_input_byte = source->buffer + (qint64(read) + beyond);
        source->manager.bytes_in_buffer = std::size_t(-beyond);
    }
}

// A libjpeg error during creation jumps back here, so created_ stays false and the destructor does
// not destroy what was never created.
bool Create(j_decompress_ptr info, std::jmp_buf& jump) {
    if (setjmp(jump)) return false;
    jpeg_create_decompress(info);
    return true;
}

}  // namespace

// A failed read (negative) counts as the end, just like 0.
std::size_t JpegDecompressor::DeviceInput::Read(std::uint8_t* buffer,
                                                std::size_t capacity) noexcept {
    const qint64 read = ::DeviceInput::Read(device_, buffer, qint64(capacity));
    if (progress_) progress_->Note(::DeviceInput::Position(device_));
    return read > 0 ? std::size_t(read) : 0;
}

// Always true, so Skip's read-through loop never runs for this input.
bool JpegDecompressor::DeviceInput::Skip(qint64 count) noexcept {
    ::DeviceInput::Skip(device_, count);
    return true;
}

bool JpegDecompressor::Layout::Admissible() const {
    // Computed in 64 bits, since a width and height of up to 65535 each would overflow an int.
    const qint64 pixels = qint64(declared.width()) * declared.height();
    return PictureSize::AdmissibleStreamed(declared) &&
           !(multiScan && pixels > PictureSize::MaxDeclaredPixels);
}

// The error manager is in place before Create, so an error during creation already jumps. The
// source and monitor are installed only on success.
JpegDecompressor::JpegDecompressor(Input& input) : source_(std::make_unique<Source>()) {
    info_.err = jpeg_std_error(&errors_.manager);
    info_.client_data = &errors_.jump;
    errors_.manager.error_exit = Fail;
    errors_.manager.emit_message = Warn;
    errors_.manager.output_message = Quiet;
    created_ = Create(&info_, errors_.jump);
    if (!created_) return;
    source_->manager.init_source = Start;
    source_->manager.fill_input_buffer = Fill;
    source_->manager.skip_input_data = Skip;
    source_->manager.resync_to_restart = jpeg_resync_to_restart;
    source_->manager.term_source = End;
    source_->input = &input;
    info_.src = &source_->manager;
    scans_.progress_monitor = CountScans;
    info_.progress = &scans_;
    info_.mem->max_memory_to_use = kMaxDecoderMemory;
}

JpegDecompressor::~JpegDecompressor() {
    if (created_) jpeg_destroy_decompress(&info_);
}

// Bytes still in source_->buffer are consumed before any read from the new input.
void JpegDecompressor::SetInput(Input& input) {
    source_->input = &input;
}

bool JpegDecompressor::InputEnded() const {
    return source_->ended;
}

// On little-endian hosts, BGRA in memory is QRgb's 0xAARRGGBB, and ARGB is the same on big-endian
// hosts. The loop keeps the first numerator whose output covers the kept size. For example,
// 8000x6000 kept at 2000x1500 gives 1000x750 at 1/8, then 2000x1500 at 2/8, where it stops. If
// none fits, 8/8 stays.
bool JpegDecompressor::ReadHeader(Layout& layout) {
    if (setjmp(Jump())) return false;
    if (jpeg_read_header(&info_, TRUE) != JPEG_HEADER_OK) return false;
    layout.declared = QSize(int(info_.image_width), int(info_.image_height));
    layout.multiScan = jpeg_has_multiple_scans(&info_);
    layout.cmyk = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    info_.out_color_space = layout.cmyk ? JCS_CMYK : JCS_EXT_BGRA;
#else
    info_.out_color_space = layout.cmyk ? JCS_CMYK : JCS_EXT_ARGB;
#endif
    const QSize kept = PictureSize::Shrunk(layout.declared);
    info_.scale_denom = 8;
    for (const unsigned eighths : {1u, 2u, 4u, 8u}) {
        info_.scale_num = eighths;
        jpeg_calc_output_dimensions(&info_);
        if (int(info_.output_width) >= kept.width() && int(info_.output_height) >= kept.height())
            break;
    }
    layout.output = QSize(int(info_.output_width), int(info_.output_height));
    // True only when each output pixel is four samples, as both QRgb rows and ToRgb need.
    return info_.output_components == 4;
}

DecodeOutcome JpegDecompressor::Open(Layout& layout) {
    // Failed when there is no decompressor or the header can't be read; Refused when the header is
    // read but the picture is too large to stream.
    if (!IsValid() || !ReadHeader(layout)) return DecodeOutcome::Failed;
    return layout.Admissible() ? DecodeOutcome::Decoded : DecodeOutcome::Refused;
}

// Unlike Open, this chooses nothing and checks no bound: colours and scale (over 8) come from the
// caller.
bool JpegDecompressor::ReadHeader(J_COLOR_SPACE colours, unsigned scale) {
    if (setjmp(Jump())) return false;
    if (jpeg_read_header(&info_, TRUE) != JPEG_HEADER_OK) return false;
    info_.out_color_space = colours;
    info_.scale_num = scale;
    info_.scale_denom = 8;
    return true;
}

// Each channel is scaled by K/255, and the output is opaque. For example, C=255 and K=128 give a
// red of 128.
void JpegDecompressor::ToRgb(const JSAMPLE* cmyk, QRgb* out, int width) {
    for (int x = 0; x < width; ++x, cmyk += 4) {
        const int k = cmyk[3];
        out[x] = qRgb(k * cmyk[0] / 255, k * cmyk[1] / 255, k * cmyk[2] / 255);
    }
}
