# shellcheck shell=bash
# Sourced by the Windows scripts once they have read their arguments, with
# $arch set (x86_64 or i686):
#   source tools/windows-env.sh
# checks the architecture and sets what follows from it, and nothing else:
# bits (win64 or win32, the packages' suffix), triple (the compilers'
# target), windows_cache (where the libraries and the Wine prefixes are kept,
# $TIDEMARK_WINDOWS_CACHE), jobs (compile jobs at once,
# $TIDEMARK_WINDOWS_JOBS) and heavy (what long steps run under).
# shellcheck disable=SC2034  # each script takes what it needs of these
case "${arch:-}" in
    x86_64) bits=win64 ;;
    i686) bits=win32 ;;
    *) echo "unknown architecture: ${arch:-} (x86_64 or i686)" >&2; exit 2 ;;
esac
triple="$arch-w64-mingw32"
windows_cache="${TIDEMARK_WINDOWS_CACHE:-$HOME/.cache/tidemark/windows}"
jobs="${TIDEMARK_WINDOWS_JOBS:-$(nproc)}"
heavy=(nice -n 19)
