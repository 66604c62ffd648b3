#include "InterlacedPngDecoder.h"

#include <zlib.h>
#include <QIODevice>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "PngDataReader.h"
#include "PngRowExpander.h"
#include "PngRows.h"
#include "picture/inspect/PictureSize.h"
#include "picture/pipeline/DeviceInput.h"
#include "picture/rows/RowShrinker.h"

namespace {

using Verdict = PngDataReader::Verdict;

// Adam7: where each pass's pixels lie in the picture.
constexpr int kPasses = 7;
constexpr int kXStart[kPasses] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kYStart[kPasses] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kXStep[kPasses] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kYStep[kPasses] = {8, 8, 8, 4, 4, 2, 2};
constexpr std::size_t kReadSize = 64 * 1024;

// One pass: a picture of its own, its rows after the passes before it in
// the inflated stream, each row its filter type and then its bytes.
struct Pass {
    PngRowExpander::Layout layout;
    std::size_t rowBytes = 0;
    std::uint64_t start = 0;

    int Width() const { return layout.width; }
    int Rows(int height, int pass) const {
        return Width() > 0 && height > kYStart[pass]
                   ? (height - kYStart[pass] + kYStep[pass] - 1) / kYStep[pass]
                   : 0;
    }
};

std::array<Pass, kPasses> PassesOf(const PngDataReader::Header& header, std::uint64_t& total) {
    std::array<Pass, kPasses> passes;
    total = 0;
    for (int p = 0; p < kPasses; ++p) {
        Pass& pass = passes[std::size_t(p)];
        const int width = header.size.width();
        pass.layout = header.layout;
        pass.layout.width =
            width > kXStart[p] ? (width - kXStart[p] + kXStep[p] - 1) / kXStep[p] : 0;
        pass.rowBytes = PngRowExpander(pass.layout).RowBytes();
        pass.start = total;
        total += std::uint64_t(pass.Rows(header.size.height(), p)) * (1 + pass.rowBytes);
    }
    return passes;
}

// Where the image data lies in the file: the pieces of the stream, in order.
class DataMap {
public:
    void Add(std::uint64_t stream, qint64 file, std::size_t length) {
        if (!spans_.empty() && spans_.back().file + qint64(spans_.back().length) == file)
            spans_.back().length += length;
        else
            spans_.push_back({stream, file, length});
        size_ = stream + length;
    }
    // The stream's length.
    std::uint64_t Size() const { return size_; }
    // Up to `capacity` bytes of the stream from `offset`; 0 past its end or
    // when the device can't be read there.
    std::size_t Read(QIODevice& device, std::uint64_t offset, std::uint8_t* buffer,
                     std::size_t capacity) const {
        auto span = std::upper_bound(spans_.begin(), spans_.end(), offset,
                                     [](std::uint64_t at, const Span& s) { return at < s.stream; });
        if (span == spans_.begin()) return 0;
        --span;
        const std::uint64_t into = offset - span->stream;
        if (into >= span->length) return 0;
        const std::size_t size =
            std::size_t(std::min<std::uint64_t>(span->length - into, capacity));
        if (!DeviceInput::Seek(device, span->file + qint64(into))) return 0;
        const qint64 read = DeviceInput::Read(device, buffer, qint64(size));
        return read > 0 ? std::size_t(read) : 0;
    }

private:
    struct Span {
        std::uint64_t stream;
        qint64 file;
        std::size_t length;
    };
    std::vector<Span> spans_;
    std::uint64_t size_ = 0;
};

// A zlib inflater, ended with it.
struct Inflater {
    z_stream z{};
    bool ready = false;
    // The stream's offset of the first byte not yet handed to it.
    std::uint64_t input = 0;

    Inflater() = default;
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    ~Inflater() {
        if (ready) inflateEnd(&z);
    }
    bool Init() { return ready = inflateInit(&z) == Z_OK; }
    // A copy of another's state, which reads on from where the other took
    // its last byte.
    bool CopyOf(Inflater& other) {
        if (inflateCopy(&z, &other.z) != Z_OK) return false;
        ready = true;
        input = other.input - other.z.avail_in;
        z.next_in = nullptr;
        z.avail_in = 0;
        return true;
    }
};

// The first reading: the whole stream inflated and thrown away, every chunk
// and the stream's end checked, the inflater's state kept where each pass
// begins.
class Survey {
public:
    Survey(QIODevice& device, PngDataReader& reader, const DecodeProgress& progress)
        : device_(device), reader_(reader), progress_(progress) {}

    Verdict Run(const std::array<Pass, kPasses>& passes, std::uint64_t total,
                std::array<Inflater, kPasses>& starts, DataMap& map) {
        Inflater inflater;
        if (!inflater.Init()) return Verdict::Declined;
        std::vector<std::uint8_t> in(kReadSize), out(kReadSize);
        std::uint64_t produced = 0;
        int next = 0;
        for (;;) {
            for (; next < kPasses && passes[std::size_t(next)].start == produced; ++next)
                if (!starts[std::size_t(next)].CopyOf(inflater)) return Verdict::Declined;
            if (produced == total) break;  // the rest of the stream is read below
            if (inflater.z.avail_in == 0) {
                std::size_t read = 0;
                qint64 at = 0;
                if (const Verdict v = reader_.ReadData(in.data(), in.size(), read, &at);
                    v != Verdict::Read)
                    return v;
                map.Add(inflater.input, at, read);
                inflater.input += read;
                inflater.z.next_in = in.data();
                inflater.z.avail_in = uInt(read);
                Tell(DeviceInput::Position(device_));
            }
            // Never past where the next pass begins, nor past the picture.
            const std::uint64_t end = next < kPasses ? passes[std::size_t(next)].start : total;
            const uInt room = uInt(std::min<std::uint64_t>(out.size(), end - produced));
            inflater.z.next_out = out.data();
            inflater.z.avail_out = room;
            const int result = inflate(&inflater.z, Z_NO_FLUSH);
            produced += room - inflater.z.avail_out;
            if (result == Z_STREAM_END && produced < total) return Verdict::Failed;
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return Verdict::Failed;
        }
        return Finish(inflater, in);
    }

private:
    // Through the stream's end, nothing more coming out of it, then the
    // chunks after the pixels.
    Verdict Finish(Inflater& inflater, std::vector<std::uint8_t>& in) {
        std::uint8_t extra[64];
        for (;;) {
            inflater.z.next_out = extra;
            inflater.z.avail_out = sizeof extra;
            const int result = inflate(&inflater.z, Z_NO_FLUSH);
            if (inflater.z.avail_out != sizeof extra) return Verdict::Declined;
            if (result == Z_STREAM_END) break;
            // Stuck with input left is as corrupt as an error.
            if (result != Z_OK && !(result == Z_BUF_ERROR && inflater.z.avail_in == 0))
                return Verdict::Failed;
            if (inflater.z.avail_in > 0) continue;
            std::size_t read = 0;
            if (const Verdict v = reader_.ReadData(in.data(), in.size(), read); v != Verdict::Read)
                return v;
            inflater.z.next_in = in.data();
            inflater.z.avail_in = uInt(read);
        }
        if (inflater.z.avail_in != 0) return Verdict::Declined;
        const Verdict v = reader_.ReadEnd();
        Tell(DeviceInput::Position(device_));
        return v;
    }

    // The first reading is the first half of the work.
    void Tell(qint64 position) {
        if (progress_) progress_(position / 2, DeviceInput::Size(device_));
    }

    QIODevice& device_;
    PngDataReader& reader_;
    const DecodeProgress& progress_;
};

// One pass's rows, unfiltered and expanded, from its inflater's state.
class PassRows {
public:
    PassRows(const Pass& pass, Inflater& start)
        : pass_(pass),
          inflater_(start),
          expander_(pass.layout),
          input_(kReadSize),
          row_(1 + pass.rowBytes),
          above_(1 + pass.rowBytes, 0),
          pixels_(std::size_t(pass.Width())) {}

    // The pass's next row, null when its data is damaged. `taken` counts
    // the bytes of the stream read.
    const QRgb* Next(QIODevice& device, const DataMap& map, std::uint64_t& taken) {
        z_stream& z = inflater_.z;
        z.next_out = row_.data();
        z.avail_out = uInt(row_.size());
        while (z.avail_out > 0) {
            if (z.avail_in == 0) {
                const std::size_t read =
                    map.Read(device, inflater_.input, input_.data(), input_.size());
                if (read == 0) return nullptr;
                inflater_.input += read;
                taken += read;
                z.next_in = input_.data();
                z.avail_in = uInt(read);
            }
            const int result = inflate(&z, Z_NO_FLUSH);
            if (result != Z_OK && !(result == Z_STREAM_END && z.avail_out == 0)) return nullptr;
        }
        if (!PngRows::Unfilter(row_[0], row_.data() + 1, above_.data() + 1, pass_.rowBytes,
                               expander_.FilterBytes()))
            return nullptr;
        expander_.Expand(row_.data() + 1, pixels_.data());
        // This row is the next one's row above; its buffer takes the next.
        std::swap(row_, above_);
        return pixels_.data();
    }

private:
    const Pass& pass_;
    Inflater& inflater_;
    PngRowExpander expander_;
    std::vector<std::uint8_t> input_;
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> above_;
    std::vector<QRgb> pixels_;
};

// The second reading: each row of the picture from the passes that hold
// pixels of it, into the shrinker.
bool Assemble(QIODevice& device, const DataMap& map, const std::array<Pass, kPasses>& passes,
              std::array<Inflater, kPasses>& starts, RowShrinker& shrinker,
              const std::function<void(std::uint64_t)>& tell) {
    std::vector<std::unique_ptr<PassRows>> rows(kPasses);
    for (int p = 0; p < kPasses; ++p)
        if (passes[std::size_t(p)].Width() > 0)
            rows[std::size_t(p)] =
                std::make_unique<PassRows>(passes[std::size_t(p)], starts[std::size_t(p)]);
    std::uint64_t taken = 0;
    for (int y = 0; !shrinker.IsComplete(); ++y) {
        QRgb* out = shrinker.Row();
        for (int p = 0; p < kPasses; ++p) {
            if (!rows[std::size_t(p)] || y < kYStart[p] || (y - kYStart[p]) % kYStep[p] != 0)
                continue;
            const QRgb* pixels = rows[std::size_t(p)]->Next(device, map, taken);
            if (!pixels) return false;
            for (int i = 0, x = kXStart[p]; i < passes[std::size_t(p)].Width(); ++i, x += kXStep[p])
                out[x] = pixels[i];
        }
        shrinker.Commit();
        tell(taken);
    }
    return true;
}

}  // namespace

StreamOutcome InterlacedPngDecoder::Decode() {
    const qint64 start = DeviceInput::Position(device_);
    if (device_.isSequential() || start < 0) return StreamOutcome::Decline();
    PngDataReader reader(device_);
    PngDataReader::Header header;
    if (const Verdict v = reader.ReadHeader(header); v != Verdict::Read)
        return PngDataReader::Ended(v);
    if (!header.interlaced) return StreamOutcome::Decline();
    std::uint64_t total = 0;
    const std::array<Pass, kPasses> passes = PassesOf(header, total);
    std::array<Inflater, kPasses> starts;
    DataMap map;
    if (const Verdict v = Survey(device_, reader, progress_).Run(passes, total, starts, map);
        v != Verdict::Read)
        return PngDataReader::Ended(v);
    RowShrinker shrinker(header.size, PictureSize::Shrunk(header.size),
                         PngRowExpander(header.layout).Alpha());
    if (!shrinker.IsValid()) return StreamOutcome::Fail();
    // The second reading is the second half of the work.
    const qint64 size = DeviceInput::Size(device_);
    const double stream = double(std::max<std::uint64_t>(map.Size(), 1));
    const auto tell = [this, size, stream](std::uint64_t taken) {
        if (progress_)
            progress_(size / 2 + qint64(double(size) / 2 * std::min(double(taken) / stream, 1.0)),
                      size);
    };
    if (!Assemble(device_, map, passes, starts, shrinker, tell)) return StreamOutcome::Fail();
    if (progress_) progress_(size, size);
    return StreamOutcome::Done(shrinker.Take());
}
