# Sourced by the scripts that run the Windows program under Wine:
#   source tools/wine-env.sh x86_64|i686 NAME [fresh]
# sets up a Wine prefix of its own for NAME (the tests, the end-to-end run,
# the installer check), kept in the Windows cache and made on first use
# (made anew with `fresh`), and exports what Wine needs: WINEPREFIX,
# WINEARCH, WINEDEBUG, WINEDLLOVERRIDES; `wine` is the Wine to start
# programs of that architecture with. The 32-bit program runs in a 32-bit
# Windows (WINEARCH=win32), the 64-bit one in a 64-bit Windows: a prefix is
# one or the other from when it is made.
arch="$1"
# shellcheck source=windows-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/windows-env.sh"
if [[ "$arch" == i686 ]]; then
    export WINEPREFIX="$windows_cache/wine32-$2" WINEARCH=win32
    wine=wine
else
    export WINEPREFIX="$windows_cache/wine-$2" WINEARCH=win64
    # wine64 itself: the wine launcher would note on every start that the
    # 32-bit half is missing where it is.
    wine=/usr/lib/wine/wine64
fi
# No Mono or Gecko prompts, no debug chatter, and no menu entries in the
# desktop this runs on for the shortcuts an installer makes.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [[ "${3:-}" == fresh ]]; then
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
fi
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "== a Wine prefix in $WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    "$wine" wineboot --init >/dev/null 2>&1
    wineserver -w
fi
