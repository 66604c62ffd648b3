#include "LargePictureBench.h"

#include <libdeflate.h>
#include <png.h>
#include <tiffio.h>
#include <QColorSpace>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "BenchMath.h"
#include "ChildProcess.h"
#include "JpegFileWriter.h"
#include "PlainDecode.h"
#include "PngFileWriter.h"
#include "ProcessStatus.h"
#include "TiffFileWriter.h"
#include "framework/stock/TBitmap.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureFile.h"
#include "picture/inspect/PictureSize.h"
#include "picture/memory/MappedImage.h"
#include "picture/png/StreamInflater.h"

namespace {

constexpr const char* kChildFlag = "--large-picture-child";

struct Shape {
    int width;
    int height;
    int runs;
};
// The smallest is the base that the time per pixel of the others is held
// to, and the only one the image readers could load at all.
constexpr Shape kShapes[] = {{10000, 5000, 5}, {20000, 15000, 3}, {40000, 25000, 3}};

// A format, and for TIFF the layout: strips of 16 rows as a GIS tool writes
// them by default, or tiles of 256 with differencing, as charts come.
struct Format {
    const char* name;
    const char* layout;  // after the size in the rows' labels
    const char* extension;
};
constexpr Format kFormats[] = {{"PNG", "", "png"},
                               {"JPEG", "", "jpg"},
                               {"TIFF", ", Deflate strips", "deflate.tif"},
                               {"TIFF", ", Deflate tiles of 256, differences", "tiles.tif"}};

// The environment may hold the large pictures to a few runs
// (TIDEMARK_BENCH_LARGE_RUNS) and to some rows (TIDEMARK_BENCH_LARGE: words
// separated by commas, each of which a row's label must hold, such as
// "TIFF,40000"); a row whose size before was left out has no target for its
// time a pixel.
int RunsOf(const Shape& shape) {
    const int most = qEnvironmentVariableIntValue("TIDEMARK_BENCH_LARGE_RUNS");
    return most > 0 ? std::min(most, shape.runs) : shape.runs;
}

bool Wanted(const std::string& label) {
    const QString words = qEnvironmentVariable("TIDEMARK_BENCH_LARGE");
    for (const QString& word : words.split(',', Qt::SkipEmptyParts))
        if (!QString::fromStdString(label).contains(word.trimmed())) return false;
    return true;
}

// Something like a scanned chart: smooth shading with grain, so that no
// encoder gets an easy ride, cheap enough to make a gigapixel of.
void ChartRow(int width, int y, uchar* out) {
    quint32 state = quint32(y) * 2654435761u + 1;
    auto wave = [](int v) { return std::abs(v % 510 - 255); };
    const int down = wave(y / 40);
    for (int x = 0; x < width; ++x) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const int grain = int(state & 15);
        out[3 * x] = uchar(std::min(255, wave(x / 60) + grain));
        out[3 * x + 1] = uchar(std::min(255, down + grain));
        out[3 * x + 2] = uchar(std::min(255, wave((x + y) / 90) / 2 + 100 + grain));
    }
}

bool Make(const Format& format, const std::string& path, const Shape& shape) {
    const QSize size(shape.width, shape.height);
    const int width = shape.width;
    const RowSource rows = [width](int y, uchar* out) { ChartRow(width, y, out); };
    const QString partial = QString::fromStdString(path + ".part");
    bool made = false;
    if (std::strcmp(format.name, "PNG") == 0) {
        PngFileWriter writer;
        writer.Level = 3;
        made = writer.Write(partial, size, rows);
    } else if (std::strcmp(format.name, "JPEG") == 0) {
        made = JpegFileWriter().Write(partial, size, rows);
    } else {
        TiffFileWriter writer;
        writer.Compression = COMPRESSION_ADOBE_DEFLATE;
        if (std::strcmp(format.extension, "tiles.tif") == 0) {
            writer.TileSide = 256;
            writer.Predictor = PREDICTOR_HORIZONTAL;
        }
        made = writer.Write(partial, size, rows);
    }
    return made && QFile::rename(partial, QString::fromStdString(path));
}

// The way pictures were loaded before they were decoded row by row: the
// image readers, shrinking while decoding where they can, else after.
bool ReadersLoad(const std::string& path) {
    QImageReader::setAllocationLimit(PictureDecoder::ReaderAllocationLimitMB);
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    const QSize kept = PictureSize::Shrunk(size);
    const bool shrinks = reader.format() == "jpeg" ||
                         (reader.format() == "png" && reader.imageFormat() == QImage::Format_RGB32);
    if (kept != size && shrinks) reader.setScaledSize(kept);
    QImage image = reader.read();
    if (image.isNull()) return false;
    image.setColorSpace(QColorSpace());
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (image.size() != kept)
        image = image.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return !image.isNull();
}

// The large-image library's own shrinking tool on the same file, in a fresh
// process of its own, as a user would run it: `vipsthumbnail FILE -s 8192`,
// its thumbnail (JPEG, as by default) written into a scratch folder. Its
// time includes starting the process; its memory is the process's peak.
LargeFigures RunVipsThumbnail(const std::string& path, const std::string& scratch) {
    const std::int64_t start = BenchMath::NowNs();
    const auto result = ChildProcess::Run(
        "vipsthumbnail",
        {path, "-s", std::to_string(PictureSize::MaxSide), "-o", scratch + "/tn_%s.jpg"});
    LargeFigures figures;
    if (!result || result->ExitCode != 0) return figures;
    figures.ms = double(BenchMath::NowNs() - start) / 1e6;
    figures.peakMB = figures.totalMB = result->PeakMB;
    figures.ok = true;
    return figures;
}

// The targets against vipsthumbnail: PNG and JPEG at the smallest and the
// largest size; the rest is reported.
std::optional<double> VipsTarget(const Format& format, const Shape& shape, bool largest) {
    const bool base = shape.width == kShapes[0].width && shape.height == kShapes[0].height;
    if (!base && !largest) return std::nullopt;
    if (std::strcmp(format.name, "PNG") == 0) return 0.5;
    if (std::strcmp(format.name, "JPEG") == 0) return 0.6;
    if (std::strcmp(format.name, "TIFF") == 0) return 0.45;
    return std::nullopt;
}

// The PNG file's one zlib stream inflated whole by one engine, alone: its
// time, and a checksum of every byte it gave, to hold the engines' bytes
// against each other.
struct Inflation {
    double ms = 0;
    std::uint32_t digest = 0;
    std::uint64_t bytes = 0;
    bool ended = false;
};

Inflation InflateStream(const std::string& path, StreamInflater::Engine engine) {
    Inflation inflation;
    QFile file(QString::fromStdString(path));
    StreamInflater inflater(engine);
    if (!file.open(QIODevice::ReadOnly) || !inflater.IsReady() || !file.skip(8)) return inflation;
    std::vector<std::uint8_t> in(256 * 1024), out(1 << 20);
    QElapsedTimer timer;
    timer.start();
    for (char head[8]; file.read(head, 8) == 8;) {
        qint64 length = qFromBigEndian<quint32>(head);
        if (std::memcmp(head + 4, "IDAT", 4) != 0) {
            if (inflation.bytes > 0) break;
            file.skip(length + 4);
            continue;
        }
        while (length > 0 && !inflation.ended) {
            const qint64 read = file.read(reinterpret_cast<char*>(in.data()),
                                          std::min<qint64>(length, qint64(in.size())));
            if (read <= 0) return inflation;
            length -= read;
            const std::uint8_t* at = in.data();
            std::size_t left = std::size_t(read);
            // Until the input is taken and nothing more comes out of it.
            for (std::size_t made = 1; (left > 0 || made > 0) && !inflation.ended;) {
                std::uint8_t* to = out.data();
                std::size_t room = out.size();
                const auto result = inflater.Inflate(at, left, to, room);
                made = out.size() - room;
                inflation.digest = libdeflate_crc32(inflation.digest, out.data(), made);
                inflation.bytes += made;
                if (result == StreamInflater::Result::Refused) return inflation;
                inflation.ended = result == StreamInflater::Result::Ended;
            }
        }
        file.skip(length + 4);
    }
    inflation.ms = double(timer.nsecsElapsed()) / 1e6;
    return inflation;
}

using BenchMath::Median;
using BenchMath::Spread;

template <typename... Args>
std::string Printed(const char* format, Args... args) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// The same load set beside another reference, with no target of its own.
BenchRow Beside(BenchRow row, std::string figure, std::string reference, double referenceMedian,
                std::string note) {
    row.Figure = std::move(figure);
    row.Reference = std::move(reference);
    row.ReferenceMedian = referenceMedian;
    row.Target.clear();
    row.Met.reset();
    row.Note = std::move(note);
    return row;
}

}  // namespace

LargeFigures RunLargeChild(const std::string& mode, const std::string& path) {
    const auto child = ChildProcess::RunSelf({kChildFlag, mode, path});
    LargeFigures figures;
    if (!child || child->ExitCode != 0 ||
        std::sscanf(child->Output.c_str(), "%lf %lf %lf", &figures.ms, &figures.peakMB,
                    &figures.totalMB) != 3)
        return figures;
    figures.cpuMs = child->CpuMs;
    figures.ok = true;
    return figures;
}

int RunLargePictureWriter(int argc, char** argv) {
    if (argc != 5 || std::strcmp(argv[1], "--write-large") != 0) return -1;
    Shape shape{0, 0, 0};
    if (std::sscanf(argv[3], "%dx%d", &shape.width, &shape.height) != 2 || shape.width < 1 ||
        shape.height < 1)
        return 2;
    const std::string path = argv[4];
    if (std::strcmp(argv[2], "big.tif") == 0) {
        // The chart's samples at 16 bits, uncompressed: six bytes a pixel.
        const int width = shape.width;
        TiffFileWriter writer;
        writer.Compression = COMPRESSION_NONE;
        writer.BitsPerSample = 16;
        writer.BigTiff = true;
        const QString partial = QString::fromStdString(path + ".part");
        const bool made =
            writer.Write(partial, QSize(shape.width, shape.height), [width](int y, uchar* out) {
                ChartRow(width, y, out);
                auto* wide = reinterpret_cast<quint16*>(out);
                for (int i = 3 * width - 1; i >= 0; --i) wide[i] = quint16(out[i] * 257);
            });
        return made && QFile::rename(partial, QString::fromStdString(path)) ? 0 : 1;
    }
    for (const Format& format : kFormats)
        if (std::strcmp(argv[2], format.extension) == 0) return Make(format, path, shape) ? 0 : 1;
    return 2;
}

int RunLargePictureChild(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[1], kChildFlag) != 0) return -1;
    const std::string mode = argv[2], path = argv[3];
    QCoreApplication app(argc, argv);
    // The high-water mark starts afresh here, so the peak is this work's.
    if (FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
    const qint64 before = ProcessStatus::KiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    bool done = false;
    if (mode == "load") {
        TBitmap bitmap;
        try {
            bitmap.LoadFromFile(QString::fromStdString(path));
            done = !bitmap.IsEmpty();
        } catch (...) {
            done = false;
        }
    } else if (mode == "one-thread") {
        // The decoders as they were before they used both cores: the same
        // opening and decoding as a load, all on this thread.
        const PictureFile::Opened opened =
            PictureFile::OpenForReading(QString::fromStdString(path));
        done = opened.file &&
               !PictureDecoder::Decode(*opened.file, {}, PictureDecoder::Threads::One).isNull();
    } else if (mode == "readers") {
        done = ReadersLoad(path);
    } else if (mode == "touch" || mode == "touch-huge") {
        // The path is the size: the kept picture's pixels, allocated and
        // written once, in ordinary pages as a load takes them or in huge
        // pages.
        int width = 0, height = 0;
        if (std::sscanf(path.c_str(), "%dx%d", &width, &height) == 2) {
            const QSize size(width, height);
            const auto format = QImage::Format_ARGB32_Premultiplied;
            QImage image = MappedImage::Create(
                size, format,
                mode == "touch" ? MappedBuffer::Pages::Ordinary : MappedBuffer::Pages::Huge);
            image.fill(0xFF204060);
            done = !image.isNull();
        }
    } else if (mode == "plain-PNG") {
        done = PlainDecode::Png(path);
    } else if (mode == "plain-JPEG") {
        done = PlainDecode::Jpeg(path);
    } else if (mode == "plain-TIFF") {
        done = PlainDecode::Tiff(path);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const qint64 peak = ProcessStatus::KiB("VmHWM:");
    std::printf("%.1f %.1f %.1f\n", ms, double(peak - before) * 1024 / 1e6,
                double(peak) * 1024 / 1e6);
    return done ? 0 : 1;
}

void RunLargePictureBench(BenchTable& table, const std::string& cacheDir) {
    std::error_code error;
    std::filesystem::create_directories(cacheDir, error);
    // vipsthumbnail puts a relative output path beside its input, not in
    // the working folder: given a relative cache, it would write nowhere.
    const std::string scratch =
        std::filesystem::absolute(cacheDir, error).string() + "/vipsthumbnail-out";
    std::filesystem::create_directories(scratch, error);
    table.Section("Large pictures: load time and peak memory");
    // The time a source pixel at the size before: linear time keeps it, as
    // the fixed costs of a load (the kept picture's memory) fade.
    double previousPerPixel[std::size(kFormats)] = {};
    std::string previousSize[std::size(kFormats)];
    auto labelOf = [](const Format& format, const Shape& shape) {
        return Printed("%s %d x %d%s", format.name, shape.width, shape.height, format.layout);
    };
    for (const Shape& shape : kShapes) {
        const int runs = RunsOf(shape);
        if (std::none_of(std::begin(kFormats), std::end(kFormats),
                         [&](const Format& format) { return Wanted(labelOf(format, shape)); }))
            continue;
        const double pixels = double(shape.width) * shape.height;
        const QSize kept = PictureSize::Shrunk(QSize(shape.width, shape.height));
        const double keptMB = double(kept.width()) * kept.height() * 4 / 1e6;
        const bool base = &shape == &kShapes[0];
        // What the machine takes to hand out the kept picture's memory, part
        // of every load and of no decoder: first writes to fresh pages are
        // slow in a virtual machine that provides them lazily.
        LargeSeries touch, touchHuge;
        const std::string keptSize =
            std::to_string(kept.width()) + "x" + std::to_string(kept.height());
        for (int run = 0; run < runs; ++run) {
            touch.Add(RunLargeChild("touch", keptSize));
            touchHuge.Add(RunLargeChild("touch-huge", keptSize));
        }
        BenchRow fresh;
        fresh.Figure = "first write to fresh memory for the kept " + keptSize + " picture";
        fresh.Median = Median(touch.ms);
        fresh.Unit = "ms";
        fresh.Reference = "in huge pages";
        fresh.ReferenceMedian = Median(touchHuge.ms);
        fresh.Note = Spread(touch.ms) + " ms in 4 KiB pages, as the loads below take them; " +
                     Spread(touchHuge.ms) + " ms in huge pages";
        table.Add(fresh);
        for (size_t f = 0; f < std::size(kFormats); ++f) {
            const Format& format = kFormats[f];
            const std::string labelText = labelOf(format, shape);
            if (!Wanted(labelText)) continue;
            const char* const label = labelText.c_str();
            const std::string path = cacheDir + "/large-" + std::to_string(shape.width) + "x" +
                                     std::to_string(shape.height) + "." + format.extension;
            if (!std::filesystem::exists(path)) {
                QElapsedTimer timer;
                timer.start();
                const bool made = Make(format, path, shape);
                std::fprintf(stderr, "%s: written in %.1f s, %.0f MB\n", label,
                             double(timer.elapsed()) / 1000,
                             made ? double(std::filesystem::file_size(path)) / 1e6 : 0.0);
                if (!made) continue;
            }
            LargeSeries load, single, plain, readers, vips;
            for (int run = 0; run < runs; ++run) {
                load.Add(RunLargeChild("load", path));
                single.Add(RunLargeChild("one-thread", path));
                vips.Add(RunVipsThumbnail(path, scratch));
                plain.Add(RunLargeChild(std::string("plain-") + format.name, path));
                if (base) readers.Add(RunLargeChild("readers", path));
            }
            if (vips.ms.empty())
                std::fprintf(stderr, "%s: vipsthumbnail failed on every run\n", label);
            std::fprintf(stderr,
                         "%s: load %.0f ms, %.0f MB; vipsthumbnail %.0f ms, %.0f MB; plain "
                         "decode %.0f ms\n",
                         label, Median(load.ms), Median(load.peakMB), Median(vips.ms),
                         Median(vips.peakMB), Median(plain.ms));
            const double perPixel = Median(load.ms) / pixels;
            const double previous = previousPerPixel[f];
            const std::string sizeBefore = previousSize[f];
            previousPerPixel[f] = perPixel;
            previousSize[f] = std::to_string(shape.width) + " x " + std::to_string(shape.height);
            char note[160];
            std::snprintf(note, sizeof note, "%.1f ns a source pixel; %s ms", perPixel * 1e6,
                          Spread(load.ms).c_str());
            BenchRow time;
            time.Figure = std::string(label) + ": load time";
            time.Median = Median(load.ms);
            time.Unit = "ms";
            time.Reference = "plain full-size decode";
            time.ReferenceMedian = Median(plain.ms);
            if (!sizeBefore.empty()) {
                time.Target = "<= 1.25 x the time a pixel at " + sizeBefore;
                time.Met = !load.ms.empty() && perPixel <= previous * 1.25;
            }
            time.Note = note;
            table.Add(time);

            BenchRow memory = PeakMemoryRow(label, load.peakMB, keptMB);
            std::snprintf(note, sizeof note, "%s MB; %.0f MB resident in all",
                          Spread(load.peakMB).c_str(), Median(load.totalMB));
            memory.Note = note;
            table.Add(memory);

            const std::string named(label);
            BenchRow vipsTime = Beside(
                time, named + ": load time against vipsthumbnail", "vipsthumbnail -s 8192",
                Median(vips.ms),
                Printed("vipsthumbnail: %s ms, process start included", Spread(vips.ms).c_str()));
            const bool largest = &shape == &kShapes[std::size(kShapes) - 1];
            if (const auto target = VipsTarget(format, shape, largest)) {
                vipsTime.Target = Printed("<= %g x vipsthumbnail", *target);
                vipsTime.Met = !load.ms.empty() && !vips.ms.empty() &&
                               vipsTime.Median <= *target * vipsTime.ReferenceMedian;
            }
            table.Add(vipsTime);
            BenchRow before =
                Beside(vipsTime, named + ": one thread, as before, against vipsthumbnail",
                       vipsTime.Reference, vipsTime.ReferenceMedian,
                       Printed("one thread: %s ms", Spread(single.ms).c_str()));
            before.Median = Median(single.ms);
            table.Add(before);
            table.Add(
                Beside(time, named + ": load time, two cores against one thread",
                       "one thread, as before", Median(single.ms),
                       Printed("one thread: %s MB at its peak", Spread(single.peakMB).c_str())));
            BenchRow vipsMemory = Beside(
                memory, named + ": peak resident memory against vipsthumbnail", "vipsthumbnail",
                Median(vips.peakMB),
                Printed("whole processes; vipsthumbnail: %s MB", Spread(vips.peakMB).c_str()));
            vipsMemory.Median = Median(load.totalMB);
            table.Add(vipsMemory);

            if (std::strcmp(format.name, "PNG") == 0) {
                const Inflation fast = InflateStream(path, StreamInflater::Engine::Fastest);
                const Inflation zlib = InflateStream(path, StreamInflater::Engine::Zlib);
                BenchRow inflate;
                inflate.Figure = std::string(label) + ": inflating its stream alone, " +
                                 StreamInflater(StreamInflater::Engine::Fastest).Name();
                inflate.Median = fast.ms;
                inflate.Unit = "ms";
                inflate.Reference = "zlib";
                inflate.ReferenceMedian = zlib.ms;
                std::snprintf(note, sizeof note, "1 run each; %.0f MB out; the same bytes: %s",
                              double(fast.bytes) / 1e6,
                              fast.ended && zlib.ended && fast.bytes == zlib.bytes &&
                                      fast.digest == zlib.digest
                                  ? "yes"
                                  : "NO");
                inflate.Note = note;
                table.Add(inflate);
            }

            if (base) {
                // Only this size is within the readers' bound.
                table.Add(Beside(time, named + ": load time against the image readers",
                                 "image readers", Median(readers.ms),
                                 Printed("readers: %s ms", Spread(readers.ms).c_str())));
                table.Add(Beside(memory, named + ": peak memory against the image readers",
                                 "image readers", Median(readers.peakMB),
                                 Printed("readers: %s MB", Spread(readers.peakMB).c_str())));
            }
        }
    }
}
