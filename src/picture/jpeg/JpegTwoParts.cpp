/*
 * Decodes the lower part of a large baseline JPEG on a thread of its own while the caller decodes
 * the upper part. Begin checks that the picture is worth cutting, copies its header, moves the
 * upper decoder onto offset reads and starts the thread. The thread scans the data from cutFrom_
 * for a row to begin at, cuts the split point, then decodes a spliced file into band_. Join,
 * called once the upper part stops at the cut, waits for the thread and joins band_ to the upper
 * shrinker. Both inputs report their reading into parts_.
 */
#include "JpegTwoParts.h"

#include <QIODevice>
#include <chrono>
#include <limits>
#include <vector>

#include "JpegEntropyScanner.h"
#include "JpegStreamSplicer.h"
#include "picture/memory/PageWarmer.h"
#include "picture/pipeline/ReadProgress.h"

namespace {

// The file's markers before its data, copied into the lower part's file.
constexpr qint64 kMostHeaderBytes = qint64(4) << 20;

}  // namespace

void JpegTwoParts::PartsRead::Note() noexcept {
    // The rows above the cut are read by both parts: never past the end.
    progress->Note(std::min(
        size, upper.load(std::memory_order_relaxed) + lower.load(std::memory_order_relaxed)));
}

// The upper part's bytes, read from the file at offsets.
class JpegTwoParts::UpperInput final : public JpegDecompressor::Input {
public:
    UpperInput(const PositionalFile& file, qint64 offset, PartsRead& parts)
        : file_(file), offset_(offset), parts_(parts) {
        // An absolute file offset, header included, so progress starts where the header ended.
        parts_.upper = offset;
    }
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) noexcept override {
        const qint64 read = file_.ReadAt(offset_, buffer, qint64(capacity));
        if (read > 0) offset_ += read;
        parts_.upper.store(offset_, std::memory_order_relaxed);
        parts_.Note();
        return read > 0 ? std::size_t(read) : 0;
    }
    bool Skip(qint64 count) noexcept override {
        // Only moves the offset; the next Read begins past the skipped bytes.
        offset_ += count;
        return true;
    }

private:
    const PositionalFile& file_;
    qint64 offset_;
    PartsRead& parts_;
};

// The lower part's bytes: the spliced file.
class JpegTwoParts::LowerInput final : public JpegDecompressor::Input {
public:
    LowerInput(JpegStreamSplicer& splicer, qint64 from, PartsRead& parts)
        : splicer_(splicer), from_(from), parts_(parts) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) noexcept override {
        const std::size_t length = splicer_.Next(buffer, capacity);
        // Counted from the place the splicer starts at, so the header and made-up step it writes
        // add nothing.
        parts_.lower.store(splicer_.Position() - from_, std::memory_order_relaxed);
        parts_.Note();
        return length;
    }
    // The spliced stream is produced in order and cannot be skipped through.
    bool Skip(qint64) noexcept override { return false; }

private:
    JpegStreamSplicer& splicer_;
    qint64 from_;
    PartsRead& parts_;
};

JpegTwoParts::JpegTwoParts(const QIODevice& device, ReadProgress& progress, Split split)
    : file_(device), options_(split) {
    parts_.progress = &progress;
    parts_.size = file_.Size();
}

JpegTwoParts::~JpegTwoParts() {
    Stop();
}

bool JpegTwoParts::Begin(JpegDecompressor& upper, const JpegDecompressor::Layout& layout,
                         qint64 headerStart, qint64 position, const RowShrinker& shrinker) {
    jpeg_decompress_struct& info = upper.Info();
    // libjpeg may hold bytes past the scan's header in its buffer; the entropy-coded data begins
    // where those began.
    const qint64 dataStart = position - qint64(upper.Buffered());
    if (!file_.IsValid() || layout.multiScan || headerStart < 0 || dataStart <= headerStart ||
        dataStart - headerStart > kMostHeaderBytes ||
        file_.Size() - dataStart < options_.leastBytes || !JpegScanLayout::Read(info, scan_))
        return false;
    header_.resize(dataStart - headerStart);
    if (file_.ReadAt(headerStart, header_.data(), header_.size()) != header_.size()) return false;
    dataStart_ = dataStart;
    // E.g. a 10 MiB file whose data starts at 1 MiB, with upperShare 0.7: 1 + 9 × 0.7 = 7.3 MiB.
    cutFrom_ = dataStart + qint64(double(file_.Size() - dataStart) * options_.upperShare);
    pictureHeight_ = layout.declared.height();
    scale_ = info.scale_num;
    colours_ = info.out_color_space;
    cmyk_ = layout.cmyk;
    output_ = layout.output;
    band_ = shrinker.Below();
    upperInput_ = std::make_unique<UpperInput>(file_, position, parts_);
    upper.SetInput(*upperInput_);
    try {
        thread_ = std::thread([this] {
            // succeeded_ is written before finished_'s release store, which Join's acquire load
            // pairs with; Decided releases an upper part that waits for the cut even when Run
            // fails before cutting.
            succeeded_ = Run();
            split_.Decided();
            finished_.store(true, std::memory_order_release);
        });
    } catch (...) {
        // No thread to be had: the upper part reads on and decodes it all.
        return false;
    }
    return true;
}

bool JpegTwoParts::WasSplit() {
    return split_.End() != std::numeric_limits<int>::max();
}

void JpegTwoParts::Stop() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
}

bool JpegTwoParts::Join(RowShrinker& shrinker, PageWarmer& warmer) {
    while (!finished_.load(std::memory_order_acquire)) {
        // Sleeps 5 ms only when there is no page left to warm.
        if (!warmer.WarmNext()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        parts_.progress->Tell();
    }
    if (thread_.joinable()) thread_.join();
    // The upper part must have stopped exactly at the cut row, or the two parts would not meet.
    if (!WasSplit() || !succeeded_ || shrinker.RowsIn() != split_.End() || !shrinker.Join(*band_))
        return false;
    parts_.progress->Note(file_.Size());
    return true;
}

bool JpegTwoParts::Run() noexcept {
    try {
        // Catching here keeps any exception from leaving the thread's function, which would end
        // the program.
        return Decode();
    } catch (...) {
        return false;
    }
}

// The lower part, on its own thread: a pass over the upper part's data to a
// row where it may begin, then libjpeg on the rest as a file of its own.
bool JpegTwoParts::Decode() {
    JpegEntropyScanner scanner(file_, scan_, dataStart_);
    JpegEntropyScanner::Place before, at;
    if (!scanner.Find(cutFrom_, before, at, stop_)) return false;
    // E.g. unitRowsPerStep 1, pictureRowsPerStep 8, scale_ 4 and at.unitRow 500: 500 steps, 4
    // output rows a step, the spliced file starts at picture row 3992 and the cut is at output row
    // 2000.
    const int steps = at.unitRow / scan_.unitRowsPerStep;
    const int outputRowsPerStep = scan_.pictureRowsPerStep * int(scale_) / 8;
    const int firstPictureRow = (steps - 1) * scan_.pictureRowsPerStep;
    JpegStreamSplicer splicer(file_, scan_, header_, pictureHeight_ - firstPictureRow, before);
    const int cutRow = steps * outputRowsPerStep;
    // Cut fails when the upper part has already reached cutRow.
    if (!splicer.IsValid() || !split_.Cut(cutRow)) return false;
    band_->StartAt(cutRow);

    LowerInput input(splicer, before.offset, parts_);
    JpegDecompressor jpeg(input);
    if (!jpeg.IsValid() || !jpeg.ReadHeader(colours_, scale_)) return false;
    std::vector<JSAMPLE> scratch(size_t(output_.width()) * 4);
    return Rows(jpeg, JpegStreamSplicer::kStepsBefore * outputRowsPerStep, scratch.data());
}

// libjpeg's part; the jump target is set here, on this thread.
bool JpegTwoParts::Rows(JpegDecompressor& jpeg, int skipped, JSAMPLE* scratch) {
    jpeg_decompress_struct& info = jpeg.Info();
    RowShrinker& band = *band_;
    if (setjmp(jpeg.Jump())) return false;
    jpeg_start_decompress(&info);
    // The splicer's own step, then the found one, which only gives the
    // rows below it what they see above.
    if (int(info.output_width) != output_.width() ||
        int(info.output_height) != output_.height() - band.RowsIn() + skipped)
        return false;
    for (int i = 0; i < skipped; ++i) {
        JSAMPROW row = scratch;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    }
    while (!band.IsComplete()) {
        // Set by Stop, so the destructor's join need not wait for the whole band.
        if (stop_.load(std::memory_order_relaxed)) return false;
        JSAMPROW row = cmyk_ ? scratch : reinterpret_cast<JSAMPROW>(band.Row());
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
        if (cmyk_) JpegDecompressor::ToRgb(scratch, band.Row(), output_.width());
        band.Commit();
    }
    jpeg_finish_decompress(&info);
    // Input that ended before the end-of-image marker means a truncated file.
    return !jpeg.InputEnded();
}
