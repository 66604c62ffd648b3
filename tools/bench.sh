#!/usr/bin/env bash
# Installs what is missing, builds Tidemark and prints the performance table:
# start to first frame, paints, memory, large pictures and the timer, each
# beside its reference measured in the same run.
#   tools/bench.sh [--runs N] [--timer] [--only startup,paint,memory,large,kap,timer] [--cache DIR]
# The large pictures (about 6 GB) are written once and kept in build/bench/bench-cache;
# --only kap runs the raster chart's rows of the large pictures alone;
# TIDEMARK_BENCH_LARGE=TIFF,40000 runs only the large rows whose labels hold
# every word, TIDEMARK_BENCH_LARGE_RUNS=2 at most two runs of each.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
# The references of the large pictures: the large-image library's thumbnail
# tool, and GDAL's reader of raster charts (gdalinfo), for the benchmark only.
tools/install-deps.sh --packages libvips-tools gdal-bin
cmake --preset default >/dev/null
cmake --build --preset bench -j"$(nproc)"
# Everything, the minute of timer steps included, unless told what to run.
(($#)) || set -- --timer
exec build/bench/tidemark_bench "$@"
