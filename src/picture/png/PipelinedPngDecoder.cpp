#include "PipelinedPngDecoder.h"

#include <QIODevice>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "InterlacedPngDecoder.h"
#include "PngDataReader.h"
#include "PngRowExpander.h"
#include "PngRows.h"
#include "StreamInflater.h"
#include "picture/inspect/PictureSize.h"
#include "picture/memory/PageWarmer.h"
#include "picture/pipeline/DeviceInput.h"
#include "picture/pipeline/ReadProgress.h"
#include "picture/pipeline/RowRing.h"
#include "picture/rows/RowShrinker.h"

namespace {

// The file is read in pieces of this size.
constexpr std::size_t kReadSize = 256 * 1024;
// The ring holds about this much, in whole rows.
constexpr std::size_t kRingBytes = 8 << 20;
constexpr int kMostSlots = 256;

using Verdict = PngDataReader::Verdict;

// The worker's half: the IDAT chunks' data, checked, inflated row by row
// into the ring, then the chunks after them through IEND.
class Inflation {
public:
    Inflation(QIODevice& device, PngDataReader& reader, ReadProgress& progress, std::uint64_t rows)
        : device_(device), reader_(reader), progress_(progress), rows_(rows) {}

    Verdict Run(RowRing& ring) {
        if (!inflater_.IsReady() || buffer_.empty()) return Verdict::Declined;
        std::uint64_t row = 0;
        std::uint8_t* out = nullptr;
        std::size_t room = 0;
        StreamInflater::Result result = StreamInflater::Result::Going;
        while (row < rows_) {
            if (!out) {
                out = ring.Claim();
                if (!out) return Verdict::Failed;  // the taker has stopped
                room = ring.RowBytes();
            }
            const std::size_t roomBefore = room;
            result = inflater_.Inflate(in_, inSize_, out, room);
            if (result == StreamInflater::Result::Refused) return Verdict::Declined;
            if (room == 0) {
                ring.Publish();
                out = nullptr;
                ++row;
            } else if (result == StreamInflater::Result::Ended) {
                return Verdict::Failed;  // not enough image data
            } else if (inSize_ == 0 && room == roomBefore) {
                // Only once the inflater has given all it held back.
                if (const Verdict v = Fill(); v != Verdict::Read) return v;
            }
        }
        // Through the stream's end: nothing more may come out of it.
        std::uint8_t extra[64];
        while (result != StreamInflater::Result::Ended) {
            std::uint8_t* at = extra;
            std::size_t space = sizeof extra;
            result = inflater_.Inflate(in_, inSize_, at, space);
            if (result == StreamInflater::Result::Refused || space != sizeof extra)
                return Verdict::Declined;
            if (result == StreamInflater::Result::Going && inSize_ == 0) {
                if (const Verdict v = Fill(); v != Verdict::Read) return v;
            }
        }
        return Finish();
    }

private:
    // More of the IDAT data into the buffer, from this chunk or the next.
    // Failed when the file ends or a chunk is damaged, or the data has run
    // out with the stream still going.
    Verdict Fill() {
        const Verdict v = reader_.ReadData(buffer_.data(), buffer_.size(), inSize_);
        if (v != Verdict::Read) return v;
        progress_.Note(DeviceInput::Position(device_));
        in_ = buffer_.data();
        return Verdict::Read;
    }

    // The rest of the last IDAT, then the chunks after the pixels through
    // IEND.
    Verdict Finish() {
        if (inSize_ != 0) return Verdict::Declined;
        const Verdict v = reader_.ReadEnd();
        progress_.Note(DeviceInput::Position(device_));
        return v;
    }

    QIODevice& device_;
    PngDataReader& reader_;
    ReadProgress& progress_;
    std::uint64_t rows_ = 0;
    StreamInflater inflater_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kReadSize);
    const std::uint8_t* in_ = nullptr;
    std::size_t inSize_ = 0;
};

}  // namespace

StreamOutcome PipelinedPngDecoder::Decode() {
    const qint64 start = DeviceInput::Position(device_);
    PngDataReader reader(device_);
    PngDataReader::Header header;
    if (const Verdict v = reader.ReadHeader(header); v != Verdict::Read)
        return PngDataReader::Ended(v);
    // Each pass of an interlaced picture is a picture of its own, and the
    // rows of all seven make one row: they are read by a decoder of their
    // own, on this thread.
    if (header.interlaced)
        return DeviceInput::Seek(device_, start) ? InterlacedPngDecoder(device_, progress_).Decode()
                                                 : StreamOutcome::Fail();
    const QSize size = header.size;
    PngRowExpander expander(header.layout);
    RowShrinker shrinker(size, PictureSize::Shrunk(size), expander.Alpha());
    if (!shrinker.IsValid()) return StreamOutcome::Fail();
    // A row: its filter type, then its bytes.
    const std::size_t rowBytes = 1 + expander.RowBytes();
    const int slotCount = RowRing::SlotsFor(rowBytes, kRingBytes, kMostSlots);
    // What the worker uses outlives the ring, whose end waits for it.
    ReadProgress progress(device_, progress_);
    Inflation inflation(device_, reader, progress, std::uint64_t(size.height()));
    PageWarmer warmer(shrinker.Pixels(), shrinker.PixelBytes());
    Verdict made = Verdict::Failed;
    RowRing ring(rowBytes, slotCount);
    if (!ring.IsValid()) return StreamOutcome::Decline();
    ring.ShareIdleWork([&warmer] { return warmer.WarmNext(); });
    if (!ring.Start([&inflation, &made](RowRing& r) {
            made = inflation.Run(r);
            return made == Verdict::Read;
        }))
        return StreamOutcome::Decline();

    // The inflate can't be shared, so the worker does only that; the rows'
    // own work is done here, unfiltering first, against the row above,
    // which is held in the ring until the row below it is done.
    const std::vector<std::uint8_t> zeros(rowBytes, 0);
    const std::uint8_t* above = zeros.data();
    bool filtered = true;
    while (!shrinker.IsComplete()) {
        std::uint8_t* row = ring.Take();
        if (!row) break;
        filtered =
            PngRows::Unfilter(row[0], row + 1, above + 1, rowBytes - 1, expander.FilterBytes());
        if (!filtered) break;
        expander.Expand(row + 1, shrinker.Row());
        shrinker.Commit();
        if (above != zeros.data()) ring.GiveBack();
        above = row;
        progress.Tell();
    }
    if (!filtered) {
        ring.Stop();
        progress.Tell();
        return StreamOutcome::Fail();
    }
    // The worker goes on through IEND; its verdict is the file's.
    ring.Finish();
    progress.Tell();
    if (made != Verdict::Read) return PngDataReader::Ended(made);
    return shrinker.IsComplete() ? StreamOutcome::Done(shrinker.Take()) : StreamOutcome::Fail();
}
