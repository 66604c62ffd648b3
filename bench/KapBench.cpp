#include "KapBench.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSize>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "BenchMath.h"
#include "ChildProcess.h"
#include "KapFileWriter.h"
#include "LargePictureBench.h"
#include "picture/inspect/PictureSize.h"

namespace {

constexpr int kWidth = 20000, kHeight = 15000, kRuns = 3;
constexpr int kColours = 48;
// The chart whose read is GDAL's fixed costs: opening, and starting the
// process.
constexpr int kTinySide = 64;

// Something like a scanned chart's palette picture: depth zones in a few
// shades with their contours, stippled land, a grid, soundings and names in
// small print, and the scanner's stray shades and fringes along the edges:
// runs of a few pixels to a few hundred, six on average, as charts
// from a hydrographic office have. Cheap enough to write 300 megapixels.
class ChartPicture {
public:
    explicit ChartPicture(int width) : width_(width), across_(std::size_t(width)) {
        for (int x = 0; x < width; ++x)
            across_[std::size_t(x)] = float(std::sin(x / 1900.0) * 2.3 + std::sin(x / 370.0) * 0.6);
        for (int i = 0; i < kWave; ++i)
            wave_[std::size_t(i)] = float(std::sin(i * 6.2831853 / kWave));
    }

    void Row(int y, uchar* out) const {
        const float down = float(std::cos(y / 1500.0) * 2.1 + std::sin(y / 290.0) * 0.5);
        quint32 grain = quint32(y) * 2654435761u + 7;
        int previous = -1;
        for (int x = 0; x < width_; ++x) {
            grain ^= grain << 13;
            grain ^= grain >> 17;
            grain ^= grain << 5;
            const float depth = across_[std::size_t(x)] + down +
                                wave_[std::size_t((x + y) & (kWave - 1))] +
                                0.3f * wave_[std::size_t((3 * x - 2 * y) & (kWave - 1))];
            const int zone = std::clamp(int(depth + 3), 0, 6);
            uchar index = uchar(1 + zone);  // land, then deeper and deeper water
            if (zone != previous && previous >= 0)
                index = 20;  // a contour
            else if (x % 1000 == 0 || y % 1000 == 0)
                index = 21;  // the grid
            else if (Print(x, y))
                index = 22;
            else if (zone == 0 && (x + y) % 5 == 0)
                index = 23;  // the land's stipple
            else if ((grain & 31) == 0)
                index = uchar(24 + (grain >> 8) % (kColours - 24));  // a stray shade
            if (x > 0 && out[x - 1] == 20 && index != 20 && (grain & 256))
                index = uchar(8 + zone);  // the fringe
            out[x] = index;
            previous = zone;
        }
    }

private:
    static constexpr int kWave = 2048;

    // Soundings and names, a block of small print in each cell of 90 x 64.
    static bool Print(int x, int y) {
        const int cx = x % 90, cy = y % 64;
        if (cx < 30 || cx >= 72 || cy < 20 || cy >= 32) return false;
        const quint32 glyph = quint32((x / 90) * 7919 + (y / 64) * 104729 + (cx - 30) / 6);
        return ((glyph * 2654435761u) >> ((cy - 20) + (cx % 6) * 3)) & 1;
    }

    int width_;
    std::vector<float> across_;
    std::array<float, kWave> wave_{};
};

KapFileWriter ChartWriter() {
    KapFileWriter writer;
    writer.BitsPerPixel = 7;
    for (int i = 1; i <= kColours; ++i)
        writer.Palette[i] = qRgb((i * 53) % 256, (i * 97 + 40) % 256, 255 - (i * 31) % 200);
    return writer;
}

// GDAL's full read, as a user would run it: `gdalinfo -checksum FILE`,
// process start included; its memory is the process's peak.
LargeFigures GdalRead(const std::string& path) {
    const std::int64_t start = BenchMath::NowNs();
    const auto result = ChildProcess::Run("gdalinfo", {"-checksum", path});
    LargeFigures figures;
    if (!result || result->ExitCode != 0 || result->Output.find("Checksum=") == std::string::npos)
        return figures;
    figures.ms = double(BenchMath::NowNs() - start) / 1e6;
    figures.peakMB = figures.totalMB = result->PeakMB;
    figures.cpuMs = result->CpuMs;
    figures.ok = true;
    return figures;
}

using BenchMath::Median;
using BenchMath::Spread;

bool Make(const std::string& path, const std::string& small) {
    const QString partial = QString::fromStdString(path + ".part");
    const ChartPicture picture(kWidth);
    const KapFileWriter writer = ChartWriter();
    const auto rows = [&picture](int y, uchar* out) { picture.Row(y, out); };
    const ChartPicture tiny(kTinySide);
    return writer.Write(partial, QSize(kWidth, kHeight), rows) &&
           QFile::rename(partial, QString::fromStdString(path)) &&
           writer.Write(QString::fromStdString(small), QSize(kTinySide, kTinySide),
                        [&tiny](int y, uchar* out) { tiny.Row(y, out); });
}

}  // namespace

namespace KapBench {

void Run(BenchTable& table, const std::string& cacheDir) {
    table.Section("Large raster chart (KAP): load time and peak memory against GDAL");
    const std::string base =
        cacheDir + "/large-" + std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const std::string path = base + ".kap", small = base + "-tiny.kap";
    if (!std::filesystem::exists(path) || !std::filesystem::exists(small)) {
        QElapsedTimer timer;
        timer.start();
        const bool made = Make(path, small);
        std::fprintf(stderr, "KAP %d x %d: written in %.1f s, %.0f MB\n", kWidth, kHeight,
                     double(timer.elapsed()) / 1000,
                     made ? double(std::filesystem::file_size(path)) / 1e6 : 0.0);
        if (!made) return;
    }
    LargeSeries load, single, gdal, gdalTiny;
    for (int run = 0; run < kRuns; ++run) {
        load.Add(RunLargeChild("load", path));
        single.Add(RunLargeChild("one-thread", path));
        gdal.Add(GdalRead(path));
        gdalTiny.Add(GdalRead(small));
    }
    if (gdal.ms.empty())
        std::fprintf(stderr, "KAP: gdalinfo failed on every run (is gdal-bin installed?)\n");
    const std::string label =
        "KAP " + std::to_string(kWidth) + " x " + std::to_string(kHeight) + ", 7 bits";
    std::fprintf(stderr, "%s: load %.0f ms, %.0f MB; gdalinfo -checksum %.0f ms, %.0f MB\n",
                 label.c_str(), Median(load.ms), Median(load.peakMB), Median(gdal.ms),
                 Median(gdal.peakMB));

    BenchRow time;
    time.Figure = label + ": load time";
    time.Median = Median(load.ms);
    time.Unit = "ms";
    time.Reference = "gdalinfo -checksum (GDAL's full read)";
    time.ReferenceMedian = Median(gdal.ms);
    time.Target = "<= 0.5 x GDAL's full read";
    time.Met = !load.ms.empty() && !gdal.ms.empty() && time.Median <= 0.5 * time.ReferenceMedian;
    time.Note = Spread(load.ms) + " ms; gdalinfo " + Spread(gdal.ms) +
                " ms, process start included (" + Spread(gdalTiny.ms) + " ms on a 64 x 64 chart)";
    table.Add(time);

    const QSize kept = PictureSize::Shrunk(QSize(kWidth, kHeight));
    const double keptMB = double(kept.width()) * kept.height() * 4 / 1e6;
    BenchRow memory = PeakMemoryRow(label, load.peakMB, keptMB);
    memory.Note = Spread(load.peakMB) + " MB; " + std::to_string(int(Median(load.totalMB))) +
                  " MB resident in all; gdalinfo " + Spread(gdal.peakMB) + " MB in all";
    table.Add(memory);

    // On a machine shared with other work a process may get less than a
    // core whatever its threads: the processor time the two take is the
    // steadier comparison there.
    BenchRow cpu;
    cpu.Figure = label + ": processor time of the loading process against gdalinfo's";
    cpu.Median = Median(load.cpuMs);
    cpu.Unit = "ms";
    cpu.Reference = "gdalinfo -checksum";
    cpu.ReferenceMedian = Median(gdal.cpuMs);
    cpu.Note = "whole processes, all threads, start included; load " + Spread(load.cpuMs) +
               " ms, gdalinfo " + Spread(gdal.cpuMs) + " ms";
    table.Add(cpu);

    BenchRow cores;
    cores.Figure = label + ": load time, two cores against one thread";
    cores.Median = Median(load.ms);
    cores.Unit = "ms";
    cores.Reference = "one thread";
    cores.ReferenceMedian = Median(single.ms);
    cores.Note = "one thread: " + Spread(single.ms) + " ms";
    table.Add(cores);
}

}  // namespace KapBench
