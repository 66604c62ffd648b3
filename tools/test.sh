#!/usr/bin/env bash
# Installs what is missing, builds Tidemark with its tests and runs the whole
# suite as built for use (build/, CMake preset "default"); then the sanitized
# half: everything built again with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/, preset "asan", clang), where the
# fuzz targets also run for a minute each over their seed corpus, and the
# picture library, whose decoders share the work between threads, with
# ThreadSanitizer (build-tsan/, preset "tsan"): its tests and the picture
# fuzz targets' seeds.
#   tools/test.sh             both halves
#   tools/test.sh plain       only the first
#   tools/test.sh sanitized   only the second
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-both}"

tools/install-deps.sh --test
# shellcheck source=ccache-env.sh
source tools/ccache-env.sh
if [[ "$which" != sanitized ]]; then
    cmake --preset default >/dev/null
    cmake --build --preset default -j"$(nproc)"
    ctest --preset default -j"$(nproc)"
fi
if [[ "$which" != plain ]]; then
    for preset in asan tsan; do
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" -j"$(nproc)"
        ctest --preset "$preset" -j"$(nproc)"
    done
fi
