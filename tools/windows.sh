#!/usr/bin/env bash
# Builds Tidemark for Windows on Debian 12 and lays out the package in
# build-windows/: a folder that runs on its own, a .zip of it, and an
# installer.
#
#   tools/windows.sh [--arch x86_64|i686] [package|test]
#
# x86_64 (the default) makes tidemark-<version>-win64, i686 makes
# tidemark-<version>-win32. Qt and the codec libraries come from
# tools/windows-deps.sh, built once and cached; the built-in chart from a
# Linux build of the chart generator, so the Windows program carries the same
# bytes. With `test`, the test suite then runs under Wine (the 32-bit half
# for i686). Heavy steps run under `nice -n 19`; TIDEMARK_WINDOWS_JOBS sets how
# many compile jobs run at once (default: the number of cores).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
usage() { echo "usage: tools/windows.sh [--arch x86_64|i686] [package|test]" >&2; exit 2; }
arch=x86_64
what=package
while (($#)); do
    case "$1" in
        --arch) arch="${2:-}"; shift 2 ;;
        package | test) what="$1"; shift ;;
        *) usage ;;
    esac
done
# shellcheck source=windows-env.sh
source "$repo/tools/windows-env.sh"
out="$repo/build-windows"
mkdir -p "$out"
start_time=$SECONDS
log() { echo "== $arch: $* ($((SECONDS - start_time)) s)"; }

# --- What it needs ---------------------------------------------------------
tools/install-deps.sh --packages zip unzip nsis python3 binutils-mingw-w64-"${arch//_/-}"
if [[ "$what" == test ]]; then
    tools/install-deps.sh --wine "$arch"
    tools/install-deps.sh --packages fonts-dejavu-core
fi
# The Linux build of the chart generator needs what the Linux program needs.
tools/install-deps.sh
prefix="$(tools/windows-deps.sh --arch "$arch" | tail -n1)"
# shellcheck source=ccache-env.sh
source tools/ccache-env.sh
log "libraries ready in $prefix"

# --- The built-in chart, from a build for this machine ---------------------
chart_build="$out/chart"
log "the built-in chart (Linux build of the generator)"
"${heavy[@]}" cmake -S "$repo" -B "$chart_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF >"$out/chart.log" 2>&1 || { tail -n 40 "$out/chart.log"; exit 1; }
"${heavy[@]}" cmake --build "$chart_build" --target builtin_chart -j"$jobs" >>"$out/chart.log" 2>&1 ||
    { tail -n 40 "$out/chart.log"; exit 1; }
chart="$chart_build/generated/chart.png"

# --- The program -----------------------------------------------------------
build="$out/$triple"
log "tidemark.exe"
testing=OFF
[[ "$what" == test ]] && testing=ON
"${heavy[@]}" cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-$arch.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$repo/tests/wine/run-test.sh" \
    -DTIDEMARK_CHART_FILE="$chart" -DBUILD_TESTING="$testing" >"$out/configure-$arch.log" 2>&1 ||
    { tail -n 40 "$out/configure-$arch.log"; exit 1; }
targets=(--target tidemark)
[[ "$what" == test ]] && targets=()
"${heavy[@]}" cmake --build "$build" "${targets[@]}" -j"$jobs" >"$out/build-$arch.log" 2>&1 ||
    { grep -E "error|FAILED" "$out/build-$arch.log" | head -n 40; exit 1; }

# --- The package -----------------------------------------------------------
log "the package"
name="$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
zip_file="$out/$name.zip"
folder="$out/$name"
setup="$out/$name-setup.exe"
rm -rf "$folder" "$zip_file" "$setup" "$out/_CPack_Packages"
(cd "$out" && cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/package-$arch.log" 2>&1) ||
    { tail -n 40 "$out/package-$arch.log"; exit 1; }
rm -rf "$out/_CPack_Packages"
(cd "$out" && unzip -q "$zip_file")

# What the package must be, checked on the files themselves.
[[ -f "$folder/tidemark.exe" && -f "$folder/platforms/qwindows.dll" ]] ||
    { echo "the package lacks tidemark.exe or platforms/qwindows.dll"; exit 1; }
python3 - "$folder/tidemark.exe" "$chart" "$arch" <<'PY' || exit 1
import struct, sys
program, chart = (open(path, "rb").read() for path in sys.argv[1:3])
if program.find(chart) < 0:
    sys.exit("tidemark.exe does not carry the built-in chart byte for byte")
# The PE header: the machine, and for 32 bits the flag that lets the program
# use 4 GB of address space on 64-bit Windows.
header = struct.unpack_from("<I", program, 0x3C)[0]
machine, characteristics = struct.unpack_from("<H", program, header + 4)[0], struct.unpack_from("<H", program, header + 22)[0]
expected = {"x86_64": 0x8664, "i686": 0x14C}[sys.argv[3]]
if machine != expected:
    sys.exit(f"tidemark.exe is for machine {machine:#x}, not {expected:#x}")
if sys.argv[3] == "i686" and not characteristics & 0x20:
    sys.exit("tidemark.exe is not large-address-aware")
PY
for needle in "$repo" "$windows_cache" "$HOME/" /usr/lib/gcc "/usr/$triple" /usr/share; do
    if found="$(grep -rlaF "$needle" "$folder")"; then
        echo "the package names a path of the build machine ($needle): $found"
        exit 1
    fi
done

log "the installer"
"${heavy[@]}" makensis -V2 -NOCD -DARCH="${name##*-}" -DVERSION="$version" -DSOURCE="$folder" \
    -DOUTFILE="$setup" "$repo/packaging/windows/tidemark.nsi" >"$out/installer-$arch.log" 2>&1 ||
    { tail -n 40 "$out/installer-$arch.log"; exit 1; }
log "package: $folder ($(du -sh "$folder" | cut -f1)), $zip_file ($(du -h "$zip_file" | cut -f1)), $setup ($(du -h "$setup" | cut -f1))"
[[ "$what" == test ]] || exit 0

# --- The test suite under Wine ---------------------------------------------
# Each test program runs in Wine (the build's CMAKE_CROSSCOMPILING_EMULATOR)
# on Qt's offscreen platform, in a Wine prefix of its own kept in the cache: a
# 32-bit Windows for the 32-bit program.
# shellcheck source=wine-env.sh
source tools/wine-env.sh "$arch" tests
log "the tests under Wine ($WINEPREFIX)"
status=0
ctest --test-dir "$build" --output-on-failure --timeout 900 -j"$jobs" 2>&1 | tee "$out/ctest-$arch.log" || status=$?
wineserver -k 2>/dev/null || true
passed="$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$out/ctest-$arch.log" || true)"
failed="$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*(\*\*\*|Failed|Timeout|Exception)' "$out/ctest-$arch.log" || true)"
log "Wine: $passed passed, $failed failed"
exit "$status"
