#include "RowShrinker.h"

#include <algorithm>
#include <cstdint>

#include "picture/inspect/PictureSize.h"
#include "picture/memory/MappedImage.h"

namespace {

constexpr int kChannels = 4;
// The most taps a column may have for the kernels' pairs and windows: spans
// up to a reduction of about fifteen times.
constexpr int kMostTaps = 16;
// The sums of a row, 255 a channel times its width at most, fit in 31 bits
// only while the rows taken are no wider than this.
static_assert(255 * qint64(PictureSize::MaxStreamedWidth) <= INT32_MAX);

}  // namespace

RowShrinker::RowShrinker(QSize source, QSize target, Alpha alpha, Lanes lanes)
    : source_(source), target_(target), alpha_(alpha), kernels_(&RowKernels::For(lanes)) {
    if (target.width() < 1 || target.height() < 1 || target.width() > source.width() ||
        target.height() > source.height() || source.width() > PictureSize::MaxStreamedWidth)
        return;
    // Ordinary pages: the decoders' idle moments make them resident ahead
    // of the rows, which huge pages gain nothing from and are no steadier.
    QImage image = MappedImage::Create(target, QImage::Format_ARGB32_Premultiplied,
                                       MappedBuffer::Pages::Ordinary);
    if (image.isNull()) return;
    if (Shrinking()) {
        const int width = target.width();
        const size_t sums = size_t(width) * kChannels;
        row_.resize(size_t(source.width()));
        spans_.resize(size_t(width));
        whole_.assign(sums, 0);
        firstEdge_.assign(sums, 0);
        lastEdge_.assign(sums, 0);
        mostWholeRows_ = int(INT32_MAX / (255 * qint64(source.width())));
        const uint64_t from = uint64_t(source.width()), to = uint64_t(width);
        for (uint64_t x = 0; x < to; ++x) {
            // The column covers [x * from, (x + 1) * from) and source pixel
            // i covers [i * to, (i + 1) * to).
            const uint64_t low = x * from, high = (x + 1) * from;
            RowKernels::Span& span = spans_[x];
            span.first = int(low / to);
            span.last = int((high - 1) / to);
            span.firstWeight = uint32_t(std::min<uint64_t>((span.first + 1) * to, high) - low);
            span.lastWeight = uint32_t(high - uint64_t(span.last) * to);
        }
        scale_ = 1.0 / (double(source.width()) * double(source.height()));
        if (kernels_->sumPairs || kernels_->sumWindows) MakeTaps();
        if (kernels_->sumWindows && taps_ > 0) MakeWindows();
    }
    image_ = std::move(image);
    bits_ = image_.bits();
    bytesPerLine_ = image_.bytesPerLine();
}

void RowShrinker::MakeTaps() {
    int longest = 0;
    for (const RowKernels::Span& span : spans_)
        longest = std::max(longest, span.last - span.first + 1);
    // Weights of whole pixels are the destination's width, at most
    // PictureSize::MaxSide: they fit the 16-bit lanes.
    const int to = target_.width();
    if (longest > kMostTaps || to > 0x7FFF) return;
    taps_ = (longest + 1) / 2 * 2;
    // Only the pairs read each tap's pixel; windows read them in a row.
    const bool indexed = kernels_->sumPairs != nullptr;
    if (indexed) tapIndex_.resize(spans_.size() * size_t(taps_));
    tapWeights_.resize(spans_.size() * size_t(taps_ / 2));
    for (size_t x = 0; x < spans_.size(); ++x) {
        const RowKernels::Span& span = spans_[x];
        std::vector<int32_t> weight(size_t(taps_), 0);
        for (int t = 0; t < taps_; ++t) {
            const int at = span.first + t;
            if (indexed) tapIndex_[x * size_t(taps_) + size_t(t)] = std::min(at, span.last);
            if (at > span.last) continue;
            weight[size_t(t)] = at == span.first  ? int32_t(span.firstWeight)
                                : at == span.last ? int32_t(span.lastWeight)
                                                  : int32_t(to);
        }
        for (int t = 0; t < taps_; t += 2)
            tapWeights_[x * size_t(taps_ / 2) + size_t(t / 2)] =
                weight[size_t(t)] | weight[size_t(t) + 1] << 16;
    }
}

void RowShrinker::MakeWindows() {
    // Four pixels where the spans fit, else eight at a time: the pixels
    // past a span weigh nothing.
    window_ = taps_ <= 4 ? 4 : (taps_ + 7) / 8 * 8;
    const int pairs = window_ / 2;
    windowWeights_.assign(spans_.size() * size_t(pairs), 0);
    windowFirst_.resize(spans_.size());
    windowEnd_ = 0;
    for (size_t x = 0; x < spans_.size(); ++x) {
        windowFirst_[x] = spans_[x].first;
        if (spans_[x].first + window_ <= source_.width()) windowEnd_ = int(x) + 1;
        // The taps' weights, padded with pairs of no weight.
        std::copy_n(tapWeights_.data() + x * size_t(taps_ / 2), taps_ / 2,
                    windowWeights_.data() + x * size_t(pairs));
    }
    // Two columns a step for windows of four.
    if (window_ == 4) windowEnd_ &= ~1;
}

QRgb* RowShrinker::Row() {
    if (!IsValid() || IsComplete()) return nullptr;
    if (Shrinking()) return row_.data();
    return reinterpret_cast<QRgb*>(bits_ + rowsIn_ * bytesPerLine_);
}

void RowShrinker::Commit() {
    if (QRgb* row = Row()) Add(row);
}

void RowShrinker::Commit(QRgb* row) {
    QRgb* own = Row();
    if (!own) return;
    if (!Shrinking()) {
        std::copy_n(row, source_.width(), own);
        row = own;
    }
    Add(row);
}

void RowShrinker::Add(QRgb* row) {
    Premultiply(row);
    const int y = rowsIn_++;
    if (!Shrinking()) return;
    // The source row covers [y * to, (y + 1) * to) and the destination row
    // being built ends at (rowsOut_ + 1) * from; a row can't straddle more
    // than one end, as the destination is never taller than the source.
    const uint64_t to = uint64_t(target_.height()), from = uint64_t(source_.height());
    const uint64_t top = uint64_t(y) * to, bottom = top + to;
    const uint64_t end = uint64_t(rowsOut_ + 1) * from;
    if (bottom <= end) {
        if (wholeRows_ == mostWholeRows_) SpillWhole();
        SumRow(row, whole_.data(), true);
        ++wholeRows_;
        if (bottom == end) {
            Emit(0);
            firstWeight_ = 0;
        }
        return;
    }
    // Shared with the next destination row, where it is the first.
    SumRow(row, lastEdge_.data(), false);
    Emit(end - top);
    firstEdge_.swap(lastEdge_);
    firstWeight_ = bottom - end;
}

void RowShrinker::SpillWhole() {
    extra_.resize(whole_.size(), 0.0);
    const double to = double(target_.height());
    for (size_t i = 0; i < whole_.size(); ++i) {
        extra_[i] += to * whole_[i];
        whole_[i] = 0;
    }
    hasExtra_ = true;
    wholeRows_ = 0;
}

RowShrinker RowShrinker::Below() const {
    RowShrinker lower;
    if (!IsValid()) return lower;
    lower.source_ = source_;
    lower.target_ = target_;
    lower.alpha_ = alpha_;
    lower.row_.resize(row_.size());
    lower.kernels_ = kernels_;
    lower.spans_ = spans_;
    lower.taps_ = taps_;
    lower.tapIndex_ = tapIndex_;
    lower.tapWeights_ = tapWeights_;
    lower.window_ = window_;
    lower.windowEnd_ = windowEnd_;
    lower.windowFirst_ = windowFirst_;
    lower.windowWeights_ = windowWeights_;
    lower.whole_.assign(whole_.size(), 0);
    lower.firstEdge_.assign(firstEdge_.size(), 0);
    lower.lastEdge_.assign(lastEdge_.size(), 0);
    lower.mostWholeRows_ = mostWholeRows_;
    lower.scale_ = scale_;
    lower.bits_ = bits_;
    lower.bytesPerLine_ = bytesPerLine_;
    return lower;
}

void RowShrinker::StartAt(int sourceRow) {
    if (!IsValid() || rowsIn_ != 0 || sourceRow < 0 || sourceRow > source_.height()) return;
    startRow_ = rowsIn_ = sourceRow;
    if (!Shrinking()) return;
    const uint64_t top = uint64_t(sourceRow) * uint64_t(target_.height());
    rowsOut_ = int(top / uint64_t(source_.height()));
    holdFirst_ = top % uint64_t(source_.height()) != 0;
}

bool RowShrinker::Join(RowShrinker& lower) {
    if (!IsValid() || !lower.IsValid() || lower.bits_ != bits_ || !lower.IsComplete() ||
        rowsIn_ != lower.startRow_ || !lower.image_.isNull())
        return false;
    if (Shrinking()) {
        const int shared =
            int(uint64_t(rowsIn_) * uint64_t(target_.height()) / uint64_t(source_.height()));
        if (rowsOut_ != shared) return false;
        if (lower.holdFirst_) {
            extra_.resize(lower.held_.size(), 0.0);
            for (size_t i = 0; i < extra_.size(); ++i) extra_[i] += lower.held_[i];
            hasExtra_ = true;
            Emit(0);
        }
        rowsOut_ = target_.height();
    }
    rowsIn_ = source_.height();
    return true;
}

QImage RowShrinker::Take() {
    if (!IsValid() || !IsComplete()) return {};
    bits_ = nullptr;
    return std::move(image_);
}

void RowShrinker::Premultiply(QRgb* row) const {
    if (alpha_ != Alpha::Straight) return;
    for (QRgb* end = row + source_.width(); row != end; ++row)
        if (qAlpha(*row) != 255) *row = qPremultiply(*row);
}

// The columns the kernels' windows or pairs take, the rest span by span.
void RowShrinker::SumRow(const QRgb* row, int32_t* out, bool add) const {
    const int width = target_.width();
    int from = 0;
    if (window_ > 0) {
        kernels_->sumWindows(row, windowFirst_.data(), windowWeights_.data(), window_, windowEnd_,
                             out, add);
        from = windowEnd_;
    } else if (taps_ > 0 && kernels_->sumPairs) {
        kernels_->sumPairs(row, tapIndex_.data(), tapWeights_.data(), taps_, width, out, add);
        from = width;
    }
    kernels_->sumSpans(row, spans_.data(), uint32_t(width), from, width, out, add);
}

// Every sum is an integer below 2^53, so the doubles add up exactly in any
// order.
double RowShrinker::Total(size_t i, uint64_t lastWeight) const {
    return double(target_.height()) * whole_[i] + double(firstWeight_) * firstEdge_[i] +
           double(lastWeight) * lastEdge_[i] + (hasExtra_ ? extra_[i] : 0.0);
}

void RowShrinker::Emit(uint64_t lastWeight) {
    if (holdFirst_ && held_.empty()) {
        // The lower part's first row: the part above has the rest of it.
        held_.resize(whole_.size());
        for (size_t i = 0; i < held_.size(); ++i) held_[i] = Total(i, lastWeight);
    } else {
        EmitPixels(lastWeight);
    }
    std::fill(whole_.begin(), whole_.end(), 0);
    if (hasExtra_) std::fill(extra_.begin(), extra_.end(), 0.0);
    hasExtra_ = false;
    wholeRows_ = 0;
    ++rowsOut_;
}

void RowShrinker::EmitPixels(uint64_t lastWeight) {
    const RowKernels::Sums sums{whole_.data(),
                                firstEdge_.data(),
                                lastEdge_.data(),
                                hasExtra_ ? extra_.data() : nullptr,
                                double(target_.height()),
                                double(firstWeight_),
                                double(lastWeight),
                                scale_,
                                whole_.size()};
    kernels_->emitRow(sums, reinterpret_cast<uint32_t*>(bits_ + rowsOut_ * bytesPerLine_));
}
