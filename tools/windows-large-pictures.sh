#!/usr/bin/env bash
# The largest pictures, loaded by the Windows build under Wine and by the
# Linux build, side by side: a 40000 x 25000 PNG and JPEG (each decoded
# 4 GB, files of gigabytes) must come out shrunk to 8192 x 5120 with the
# same pixels on both, within the memory bound (1.5 x the kept picture +
# 64 MB); a BigTIFF whose offsets pass 4 GiB (40000 x 25000, 16-bit samples,
# uncompressed: 6 GB) must be shown the same or refused with the loading
# message, never a crash or a wrong picture. By default the 32-bit build, where size arithmetic
# overflows first.
#   tools/windows-large-pictures.sh [--arch i686|x86_64]
# Needs the Windows test build (tools/windows.sh --arch ARCH test). The
# pictures (about 7 GB) are written once, with the benchmark's writer, into
# build/bench/bench-cache (TIDEMARK_LARGE_CACHE elsewhere), beside the
# benchmark's own.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
arch=i686
while (($#)); do
    case "$1" in
        --arch) arch="${2:-}"; shift 2 ;;
        *) echo "usage: tools/windows-large-pictures.sh [--arch i686|x86_64]" >&2; exit 2 ;;
    esac
done
# shellcheck source=windows-env.sh
source "$repo/tools/windows-env.sh"
windows_build="$repo/build-windows/$triple"
# The cross build puts its programs where Qt's toolchain says.
windows_probe="$(find "$windows_build" -name picture_load_probe.exe -print -quit 2>/dev/null || true)"
package="$(ls -d "$repo"/build-windows/tidemark-*-"$bits" 2>/dev/null | head -n1 || true)"
[[ -n "$windows_probe" && -n "$package" ]] ||
    { echo "no Windows test build for $arch: run tools/windows.sh --arch $arch test first" >&2; exit 2; }
prefix="$(tools/windows-deps.sh --arch "$arch" --cached | tail -n1)"
tools/install-deps.sh --wine "$arch"
# The Linux build's own packages.
tools/install-deps.sh

# The Linux build: its probe and the benchmark's writer.
cmake --preset default >/dev/null
cmake --build build --target picture_load_probe tidemark_bench -j"$(nproc)" >/dev/null
linux_probe="$repo/build/tests/picture/picture_load_probe"
cache="${TIDEMARK_LARGE_CACHE:-$repo/build/bench/bench-cache}"
mkdir -p "$cache"
pictures=("png 40000x25000" "jpg 40000x25000" "big.tif 40000x25000")
for picture in "${pictures[@]}"; do
    read -r kind size <<<"$picture"
    file="$cache/large-$size.$kind"
    if [[ ! -f "$file" ]]; then
        echo "== writing $file"
        build/bench/tidemark_bench --write-large "$kind" "$size" "$file"
    fi
done

# The Windows probe beside the package's own files, with the offscreen
# platform it asks for, in a Wine prefix of the tests'.
work="$(mktemp -d)"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$package" "$work/probe"
cp "$windows_probe" "$work/probe/"
cp "$prefix/plugins/platforms/qoffscreen.dll" "$work/probe/platforms/"
# shellcheck source=wine-env.sh
source tools/wine-env.sh "$arch" tests
unset WINEPATH QT_PLUGIN_PATH

# probe COMMAND...: the probe's lines folded into one: the outcome, the
# pixels' hash when loaded, and the peak memory.
probe() {
    "$@" 2>/dev/null | tr -d '\r' | awk '
        /^loaded /   { outcome = $2 }
        /^failed: /  { sub(/^failed: /, ""); outcome = "refused: " $0 }
        /^pixels /   { pixels = $2 }
        /^peak /     { peak = $2 }
        END { printf "%s|%s|%s\n", outcome == "" ? "crashed" : outcome, pixels, peak }'
}

status=0
printf '%-28s %-12s %-18s %9s   %s\n' picture build outcome "peak MB" pixels
for picture in "${pictures[@]}"; do
    read -r kind size <<<"$picture"
    file="$cache/large-$size.$kind"
    IFS='|' read -r linux_outcome linux_pixels linux_peak < <(probe "$linux_probe" "$file")
    IFS='|' read -r windows_outcome windows_pixels windows_peak < <(
        probe "$wine" "$work/probe/picture_load_probe.exe" "Z:${file//\//\\}")
    printf '%-28s %-12s %-18s %9s   %s\n' "$(basename "$file")" Linux "$linux_outcome" \
        "$linux_peak" "$linux_pixels" "" "Windows $arch" "$windows_outcome" "$windows_peak" \
        "$windows_pixels"
    bound="$(awk -v o="$linux_outcome" 'BEGIN { split(o, s, "x"); print 1.5 * s[1] * s[2] * 4 / 1048576 + 64 }')"
    verdict=ok
    if [[ "$linux_outcome" == refused* || "$linux_outcome" == crashed ]]; then
        verdict="the Linux build did not load it"
    elif [[ "$windows_outcome" == refused* && "$kind" == big.tif ]]; then
        [[ "$windows_outcome" == "refused: Loading bitmap failed ("*")." ]] ||
            verdict="refused with another message"
    elif [[ "$windows_outcome" != "$linux_outcome" || "$windows_pixels" != "$linux_pixels" ]]; then
        verdict="not the Linux build's picture"
    elif awk -v p="$windows_peak" -v b="$bound" 'BEGIN { exit !(p > b) }'; then
        verdict="over the memory bound ($bound MB)"
    fi
    echo "   -> $verdict"
    [[ "$verdict" == ok ]] || status=1
done
exit "$status"
