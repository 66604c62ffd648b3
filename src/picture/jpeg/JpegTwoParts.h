#pragma once

#include <QByteArray>
#include <QSize>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "JpegDecompressor.h"
#include "JpegScanLayout.h"
#include "JpegSplitPoint.h"
#include "picture/pipeline/PositionalFile.h"
#include "picture/rows/RowShrinker.h"

class PageWarmer;
class QIODevice;
class ReadProgress;

// A large baseline JPEG in a file, decoded in two parts at once. While the
// upper part is decoded as usual, a thread of this one's passes over the
// same data to a row where the lower part may begin (JpegEntropyScanner),
// then decodes the rest as a file of its own (JpegStreamSplicer) and shrinks
// it into the lower part of the picture; the two meet in one shared row.
// Both parts read the file at offsets of their own. The rows are the same
// as one decoder's.
class JpegTwoParts {
public:
    // Where a picture is cut: passing over data costs about half as much as
    // decoding it, so the upper part takes the larger share and the two
    // threads end together (with the shrinking on the decoding thread).
    // Pictures with less entropy-coded data than `leastBytes` are not cut:
    // one thread would be done before the other had begun.
    struct Split {
        qint64 leastBytes = qint64(4) << 20;
        double upperShare = 0.7;
        // The upper part waits to begin until the lower part has cut, or
        // found it can't: the cut whatever the timing, as tests want it.
        bool upperWaits = false;
    };

    // `progress` is told how far both parts have read, as one position.
    JpegTwoParts(const QIODevice& device, ReadProgress& progress, Split split);
    // Stops the lower part's thread and waits for it.
    ~JpegTwoParts();
    JpegTwoParts(const JpegTwoParts&) = delete;
    JpegTwoParts& operator=(const JpegTwoParts&) = delete;

    // Where the picture is worth cutting, starts the lower part's thread
    // and moves `upper`'s reading to the file's offsets; `upper` has read
    // its header from `headerStart` up to `position` in the device, and
    // `shrinker` takes its rows. False, with nothing started, where not.
    bool Begin(JpegDecompressor& upper, const JpegDecompressor::Layout& layout, qint64 headerStart,
               qint64 position, const RowShrinker& shrinker);
    // The point the upper part asks before each row; meaningful once begun.
    JpegSplitPoint& Point() { return split_; }
    bool UpperWaits() const { return options_.upperWaits; }
    // Whether the picture was cut, as the split point says.
    bool WasSplit();

    // Once the upper part has ended at the cut: waits for the lower part,
    // warming the picture's pages meanwhile, and joins its rows to
    // `shrinker`'s. False when the lower part failed or the parts don't
    // meet; the picture is then to be decoded again on one thread.
    bool Join(RowShrinker& shrinker, PageWarmer& warmer);
    // Stops the lower part's thread and waits for it.
    void Stop();

private:
    // How far the two parts have read, told as one position.
    struct PartsRead {
        ReadProgress* progress = nullptr;
        qint64 size = 0;
        std::atomic<qint64> upper{0};
        std::atomic<qint64> lower{0};
        void Note() noexcept;
    };
    class UpperInput;
    class LowerInput;

    bool Run() noexcept;
    bool Decode();
    bool Rows(JpegDecompressor& jpeg, int skipped, JSAMPLE* scratch);

    PositionalFile file_;
    Split options_;
    PartsRead parts_;
    JpegSplitPoint split_;
    JpegScanLayout scan_;
    std::unique_ptr<UpperInput> upperInput_;
    // The lower part's plan.
    QByteArray header_;
    qint64 dataStart_ = 0;
    qint64 cutFrom_ = 0;  // the first offset the cut may be at
    int pictureHeight_ = 0;
    unsigned scale_ = 8;  // in eighths
    J_COLOR_SPACE colours_ = JCS_UNKNOWN;
    bool cmyk_ = false;
    QSize output_;
    std::optional<RowShrinker> band_;
    // The lower part's thread and how it ended.
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    bool succeeded_ = false;
    std::thread thread_;
};
