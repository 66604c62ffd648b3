#pragma once

#include <string>
#include <vector>

#include "BenchTable.h"

// Benchmark 4, large pictures: load time and peak memory of PNG, JPEG and
// TIFF (Deflate in strips, and in tiles with differencing) pictures of
// 10000 x 5000, 20000 x 15000 and 40000 x 25000, each load in a fresh child
// process (this program run again with the child's arguments), each figure
// the median of several runs. The pictures are written once, row by row,
// into cacheDir and kept there (about 6 GB). TIDEMARK_BENCH_LARGE picks
// rows by words of their labels ("TIFF,40000"), TIDEMARK_BENCH_LARGE_RUNS
// caps the runs of each.
void RunLargePictureBench(BenchTable& table, const std::string& cacheDir);

// What a child measured: the time of the work, the resident memory at its
// peak above what the process held before it and in all, and the processor
// time of the whole process. ok false when the run failed.
struct LargeFigures {
    double ms = 0;
    double peakMB = 0;
    double totalMB = 0;
    double cpuMs = 0;
    bool ok = false;
};
// One measurement (`mode`: load, one-thread, ...) of one file, in a child
// process of its own: this program run again with the child's arguments.
LargeFigures RunLargeChild(const std::string& mode, const std::string& path);
// The figures of a row's runs; failed runs left out.
struct LargeSeries {
    std::vector<double> ms, peakMB, totalMB, cpuMs;
    void Add(const LargeFigures& figures) {
        if (!figures.ok) return;
        ms.push_back(figures.ms);
        peakMB.push_back(figures.peakMB);
        totalMB.push_back(figures.totalMB);
        cpuMs.push_back(figures.cpuMs);
    }
};

// The child's side: when the arguments ask for one of its measurements,
// makes it, prints the figures on stdout and returns the exit code; -1 when
// they don't, for the program's main to go on. Call it first thing in main.
int RunLargePictureChild(int argc, char** argv);

// Writes one large picture as the benchmark writes them, for the scripts that
// load the same files elsewhere (tools/windows-large-pictures.sh): when the
// arguments are `--write-large KIND WIDTHxHEIGHT PATH`, KIND one of png,
// jpg, deflate.tif, tiles.tif (as the benchmark's files end) or big.tif (a
// BigTIFF of 16-bit samples, uncompressed, so that its offsets pass 4 GiB
// from 27000 x 27000 on), writes it and returns the exit code; -1 when they
// don't ask for it.
int RunLargePictureWriter(int argc, char** argv);
