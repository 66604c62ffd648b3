#!/usr/bin/env bash
# Builds what the Windows program links, once, for one architecture: Qt 6.4.2
# (qtbase, qtsvg, qtimageformats) and the codec libraries (zlib, libdeflate,
# libpng, libjpeg-turbo, libtiff, libmng), cross-built with MinGW-w64 from the
# sources Debian builds its own packages from. Everything is kept under
# $TIDEMARK_WINDOWS_CACHE (~/.cache/tidemark/windows): a step is done again
# only when what it was done with (its key) changes, and an interrupted one
# goes on where it stopped.
#
#   tools/windows-deps.sh [--arch x86_64|i686] [--cached]   (default x86_64)
#
# Prints the prefix the libraries are installed in as its last line. With
# --cached it builds nothing: it fails (status 3) unless every step is done
# already, which is how CI tells whether the Windows half can run. Qt SVG's
# source comes from Debian's archive where it serves it, otherwise from the
# release tarball named by TIDEMARK_QTSVG_SOURCE, checked against its SHA-256.
# Heavy steps run under `nice -n 19`; TIDEMARK_WINDOWS_JOBS sets how many
# compile jobs run at once (default: the number of cores).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
arch=x86_64
cached_only=0
while (($#)); do
    case "$1" in
        --arch) arch="${2:-}"; shift 2 ;;
        --cached) cached_only=1; shift ;;
        *) echo "usage: tools/windows-deps.sh [--arch x86_64|i686] [--cached]" >&2; exit 2 ;;
    esac
done
# shellcheck source=windows-env.sh
source "$repo/tools/windows-env.sh"
mingw_package="${arch//_/-}"  # Debian spells the architecture x86-64
# Per architecture: the installed libraries, their build trees and the stamps
# of the steps done; the unpacked sources are shared.
arch_dir="$windows_cache/$triple"
prefix="$arch_dir/install"
mkdir -p "$windows_cache/sources" "$arch_dir"/{build,stamps}
start_time=$SECONDS
# Every step that is to be done says so here first.
log() {
    if ((cached_only)); then
        echo "$arch: not cached: $1" >&2
        exit 3
    fi
    echo "== $arch: $* ($((SECONDS - start_time)) s)" >&2
}

# --- Debian packages -------------------------------------------------------
sudo=""
[[ $EUID -ne 0 ]] && sudo=sudo
# Qt and the codecs are built from the sources Debian ships its own from.
if ((!cached_only)) && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    log "adding Debian's source repositories"
    $sudo tee /etc/apt/sources.list.d/tidemark-bookworm-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $sudo apt-get update -qq
fi
((cached_only)) || tools/install-deps.sh --packages \
    "g++-mingw-w64-$mingw_package-posix" "gcc-mingw-w64-$mingw_package-posix" \
    "binutils-mingw-w64-$mingw_package" cmake ninja-build make nasm perl python3 xz-utils \
    dpkg-dev qt6-base-dev qt6-base-dev-tools  # the host tools (moc, rcc, uic) of the cross Qt

# --- Cached steps ----------------------------------------------------------
step_done() { [[ -f "$arch_dir/stamps/$1" && "$(cat "$arch_dir/stamps/$1")" == "$2" ]]; }
step_mark() { echo "$2" >"$arch_dir/stamps/$1"; }

# The libraries are built with copies of the repository's toolchain files
# kept in the cache: the cross Qt remembers the path of the file it was
# built with.
toolchain="$arch_dir/toolchain/mingw-w64-$arch.cmake"
toolchain_key="$(cat "cmake/mingw-w64-$arch.cmake" cmake/mingw-w64.cmake | sha256sum | cut -c1-16)"
if ! step_done toolchain "$toolchain_key"; then
    log "the toolchain files"
    mkdir -p "$(dirname "$toolchain")"
    cp "cmake/mingw-w64-$arch.cmake" cmake/mingw-w64.cmake "$(dirname "$toolchain")/"
    step_mark toolchain "$toolchain_key"
fi

# fetch SOURCE-PACKAGE VERSION...: unpacks the first version the archive
# serves into $windows_cache/sources/SOURCE-PACKAGE and prints its directory. The
# newest security release is not always served yet, so older ones follow.
fetch() {
    local name="$1"
    shift
    local dir="$windows_cache/sources/$name"
    if [[ -f "$dir/.unpacked" ]]; then
        cat "$dir/.unpacked"
        return
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    local version unpacked
    for version in "$@"; do
        if (cd "$dir" && apt-get source -qq "$name=$version" >&2); then
            unpacked="$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1)"
            echo "$unpacked" >"$dir/.unpacked"
            echo "$unpacked"
            return
        fi
    done
    echo "no source of $name could be fetched (tried $*)" >&2
    return 1
}

# unpack_tarball NAME TARBALL SHA256: a release tarball, checked, unpacked
# into $windows_cache/sources/NAME; prints its directory.
unpack_tarball() {
    local name="$1" tarball="$2" sum="$3" dir="$windows_cache/sources/$1"
    if [[ -f "$dir/.unpacked" && "$(cat "$dir/.sha256" 2>/dev/null)" == "$sum" ]]; then
        cat "$dir/.unpacked"
        return
    fi
    [[ -f "$tarball" ]] || { echo "no such file: $tarball" >&2; return 1; }
    local actual
    actual="$(sha256sum "$tarball" | cut -d' ' -f1)"
    [[ "$actual" == "$sum" ]] ||
        { echo "$tarball: SHA-256 $actual, expected $sum: not used" >&2; return 1; }
    rm -rf "$dir"
    mkdir -p "$dir"
    tar -xf "$tarball" -C "$dir"
    find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1 | tee "$dir/.unpacked"
    echo "$sum" >"$dir/.sha256"
}

# run_logged LOG COMMAND...: a heavy step, its output kept; the end of it
# shown when it fails.
run_logged() {
    local file="$1"
    shift
    "${heavy[@]}" "$@" >>"$file" 2>&1 || { tail -n 40 "$file" >&2; return 1; }
}

cmake_cross=(
    -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
    -DBUILD_SHARED_LIBS=ON
)

# cmake_project NAME SOURCE-DIR CMAKE-OPTION...: configures, builds and
# installs a CMake project into the prefix.
cmake_project() {
    local name="$1" source="$2"
    shift 2
    local build="$arch_dir/build/$name"
    : >"$build.log"
    run_logged "$build.log" cmake -S "$source" -B "$build" "$@"
    run_logged "$build.log" cmake --build "$build" -j"$jobs"
    run_logged "$build.log" cmake --install "$build"
}

# cached_library STEP KEY "SOURCE-PACKAGE VERSION..." CMAKE-OPTION...: a
# library built with its own CMake, once, and again only when its key (or the
# toolchain) changes.
cached_library() {
    local step="$1" key="$2 $toolchain_key" fetched="$3" src
    shift 3
    step_done "$step" "$key" && return
    log "$step"
    # The source package and its versions, split on purpose.
    # shellcheck disable=SC2086
    src="$(fetch $fetched)"
    cmake_project "$step" "$src" "${cmake_cross[@]}" "$@"
    step_mark "$step" "$key"
}

key="zlib 1:1.2.13.dfsg-1 $toolchain_key"
if ! step_done zlib "$key"; then
    log "zlib"
    src="$(fetch zlib 1:1.2.13.dfsg-1+deb12u1 1:1.2.13.dfsg-1)"
    # The dfsg source leaves out win32/, whose version resource the DLL's
    # build still names.
    if [[ ! -f "$src/win32/zlib1.rc" ]]; then
        mkdir -p "$src/win32"
        cat >"$src/win32/zlib1.rc" <<'RC'
#include <winver.h>
1 VERSIONINFO
FILEVERSION 1,2,13,0
PRODUCTVERSION 1,2,13,0
FILETYPE VFT_DLL
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040904B0"
        BEGIN
            VALUE "FileDescription", "zlib data compression library"
            VALUE "FileVersion", "1.2.13"
            VALUE "ProductName", "zlib"
        END
    END
END
RC
    fi
    cmake_project zlib "$src" "${cmake_cross[@]}"
    step_mark zlib "$key"
fi

key="libdeflate 1.14-1 $toolchain_key"
if ! step_done libdeflate "$key"; then
    log "libdeflate"
    src="$(fetch libdeflate 1.14-1)"
    # A plain Makefile, built in a copy of the source so the architectures
    # don't share objects: the DLL's import library comes out as
    # libdeflate.lib, which MinGW's linker knows as libdeflate.dll.a.
    work="$arch_dir/build/libdeflate"
    rm -rf "$work"
    cp -r "$src" "$work"
    : >"$work.log"
    run_logged "$work.log" make -C "$work" -j"$jobs" CC="$triple-gcc-posix" AR="$triple-ar" \
        CFLAGS="-O2" libdeflate.dll
    mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include"
    cp "$work/libdeflate.dll" "$prefix/bin/"
    cp "$work/libdeflate.lib" "$prefix/lib/libdeflate.dll.a"
    cp "$work/libdeflate.h" "$prefix/include/"
    step_mark libdeflate "$key"
fi

cached_library libpng "libpng 1.6.39" "libpng1.6 1.6.39-2+deb12u6 1.6.39-2+deb12u5 1.6.39-2" \
    -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
cached_library libjpeg "libjpeg-turbo 2.1.5" "libjpeg-turbo 1:2.1.5-2" \
    -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF
cached_library tiff "tiff 4.5.0" "tiff 4.5.0-6+deb12u5 4.5.0-6+deb12u4 4.5.0-6" \
    -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
    -Dcxx=OFF -Dzlib=ON -Dlibdeflate=ON -Djpeg=ON -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Djbig=OFF \
    -Dlerc=OFF -Djpeg12=OFF

key="libmng 1.0.10 $toolchain_key"
if ! step_done libmng "$key"; then
    log "libmng"
    src="$(fetch libmng 1.0.10+dfsg-3.1)"
    # Its makefiles predate MinGW-w64; it is a plain set of C files. Built as
    # Qt's MNG reader includes it (MNG_USE_SO: the C calling convention), and
    # without the colour management library, as the reader applies none.
    : >"$arch_dir/build/libmng.log"
    run_logged "$arch_dir/build/libmng.log" "$triple-gcc-posix" -O2 -w -include stdio.h \
        -DMNG_BUILD_SO -I"$prefix/include" -shared -o "$prefix/bin/libmng.dll" "$src"/libmng_*.c \
        -Wl,--out-implib,"$prefix/lib/libmng.dll.a" -L"$prefix/lib" -ljpeg -lzlib
    cp "$src"/libmng.h "$src"/libmng_conf.h "$src"/libmng_types.h "$prefix/include/"
    step_mark libmng "$key"
fi

# Qt: what the program and its tests use, and nothing that would need more
# libraries (OpenGL, D-Bus, ICU, networking). The dfsg source lacks the
# tablet library; the images go through the codec libraries above.
qt_options=(
    # Qt names a few of its sources in messages; as the package must name no
    # path of this machine, they are named from the source folder.
    -DCMAKE_C_FLAGS="-fmacro-prefix-map=$windows_cache/sources/=" -DCMAKE_CXX_FLAGS="-fmacro-prefix-map=$windows_cache/sources/="
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF
    -DFEATURE_icu=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF
    -DFEATURE_testlib=ON -DFEATURE_accessibility=ON
    -DFEATURE_system_zlib=ON -DFEATURE_system_png=ON -DFEATURE_system_jpeg=ON
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
)
key="qtbase 6.4.2+dfsg-10 $toolchain_key ${qt_options[*]}"
if ! step_done qtbase "$key"; then
    log "qtbase (about 40 minutes of two cores)"
    src="$(fetch qt6-base 6.4.2+dfsg-10)"
    cmake_project qtbase "$src" "${cmake_cross[@]}" "${qt_options[@]}"
    step_mark qtbase "$key"
fi
qt_key="$(sha256sum <"$arch_dir/stamps/qtbase" | cut -c1-16)"

# The other modules build against the installed cross Qt like any Qt project.
qt_module=(
    -G Ninja -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
)

# Qt SVG: Debian's source where the archive serves it, else the upstream
# release of the same version, which Debian's package is built from.
qtsvg_sha256=b7f5c33044bc14926e9d7f3de46591e84ea943bb937592a5258fdfbd7f392cc6
key="qtsvg 6.4.2 $qt_key"
if ! step_done qtsvg "$key"; then
    log "qtsvg"
    if ! src="$(fetch qt6-svg 6.4.2-2 2>/dev/null)"; then
        [[ -n "${TIDEMARK_QTSVG_SOURCE:-}" ]] || {
            echo "Debian's archive serves no source of qt6-svg here: name the release tarball" \
                "qtsvg-everywhere-src-6.4.2.tar.xz in TIDEMARK_QTSVG_SOURCE" >&2
            exit 1
        }
        src="$(unpack_tarball qtsvg-upstream "$TIDEMARK_QTSVG_SOURCE" "$qtsvg_sha256")"
    fi
    cmake_project qtsvg "$src" "${qt_module[@]}"
    step_mark qtsvg "$key"
fi

key="qtimageformats 6.4.2-1 $qt_key"
if ! step_done qtimageformats "$key"; then
    log "qtimageformats"
    src="$(fetch qt6-imageformats 6.4.2-1)"
    # TIFF through the libtiff above, WebP through the copy in the source, MNG
    # through libmng; JPEG 2000 Debian leaves out on Linux too.
    cmake_project qtimageformats "$src" "${qt_module[@]}" -DFEATURE_system_tiff=ON \
        -DFEATURE_system_webp=OFF -DFEATURE_mng=ON -DFEATURE_jasper=OFF
    step_mark qtimageformats "$key"
fi
((cached_only)) || log "libraries ready"
echo "$prefix"
