#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh Wine prefix of its own, the way
# an administrator's script would use it: a silent install for all users, the
# files, the Start-menu shortcut and the entry in the list of installed
# programs checked, the installed program run end to end
# (tools/windows-e2e.sh), the same setup run again over it as an update, and
# a silent uninstall that must leave the prefix's files and registry keys as
# they were. Then the same for the current user alone (/CurrentUser), where a
# file of the user's own in the folder must survive the uninstall.
#   tools/windows-installer-check.sh [--arch x86_64|i686] [SETUP-EXE]
# The default setup is build-windows/tidemark-*-win64-setup.exe (-win32- for
# i686); the package it was made from, tidemark-VERSION-win64/ or its .zip,
# must lie beside it. TIDEMARK_INSTALLER_SKIP_E2E=1 leaves out the end-to-end
# run.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
usage() { echo "usage: tools/windows-installer-check.sh [--arch x86_64|i686] [SETUP-EXE]" >&2; exit 2; }
arch=x86_64
setup=""
while (($#)); do
    case "$1" in
        --arch) arch="${2:-}"; shift 2 ;;
        -*) usage ;;
        *) [[ -z "$setup" ]] || usage; setup="$1"; shift ;;
    esac
done
# i686 checks in a 32-bit Windows: the 64-bit installer must refuse it,
# the 32-bit one finds one Program Files and one registry.
# shellcheck source=windows-env.sh
source "$repo/tools/windows-env.sh"
setup="${setup:-$(ls "$repo"/build-windows/tidemark-*-"$bits"-setup.exe 2>/dev/null | head -n1 || true)}"
[[ -n "$setup" && -f "$setup" ]] ||
    { echo "no tidemark-*-$bits-setup.exe: make it with makensis (packaging/windows/tidemark.nsi)" >&2; exit 2; }
setup="$(cd "$(dirname "$setup")" && pwd)/$(basename "$setup")"
name="$(basename "$setup" -setup.exe)"
[[ "$name" =~ ^tidemark-([0-9.]+)-$bits$ ]] || { echo "$setup: not named tidemark-VERSION-$bits-setup.exe" >&2; exit 2; }
version="${BASH_REMATCH[1]}"
"$repo/tools/install-deps.sh" --wine "$arch"
"$repo/tools/install-deps.sh" --packages unzip python3

work="$(mktemp -d)"
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
package="$(dirname "$setup")/$name"
if [[ ! -d "$package" && -f "$package.zip" ]]; then
    unzip -q "$package.zip" -d "$work"
    package="$work/$name"
fi
[[ -f "$package/tidemark.exe" ]] || { echo "no package beside the setup: $package(.zip)" >&2; exit 2; }

unset WINEPATH DISPLAY
# shellcheck source=wine-env.sh
source "$repo/tools/wine-env.sh" "$arch" installer fresh

checks=0
failures=()
ok() { checks=$((checks + 1)); echo "ok: $*"; }
bad() { checks=$((checks + 1)); failures+=("$mode: $*"); echo "FAIL: $*"; }
check() { # check DESCRIPTION COMMAND...
    local what="$1"
    shift
    if "$@"; then ok "$what"; else bad "$what"; fi
}
windows_env() { "$wine" cmd /c "echo %$1%" | tr -d '\r'; }
unix_path() { realpath -m "$("$wine" winepath -u "$1" | tr -d '\r')"; }
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Tidemark'
# reg_value HIVE NAME: a value of the Uninstall key, as reg prints it.
reg_value() {
    { "$wine" reg query "$1\\$key" /v "$2" 2>/dev/null || true; } | tr -d '\r' |
        awk -v name="$2" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }'
}
# lacks_key HIVE [VIEW]: no Uninstall key there.
lacks_key() { ! "$wine" reg query "$1\\$key" "${@:2}" >/dev/null 2>&1; }
# What a prefix holds outside Wine's own folders and the temporary one (where
# the uninstaller's copy waits for a restart to be deleted), and its
# registry's keys.
snapshot() {
    local drive_c
    drive_c="$(realpath "$WINEPREFIX/drive_c")"
    find "$drive_c" -path "$drive_c/windows" -prune -o -path "$temp" -prune -o -print | sort
    cat "$WINEPREFIX"/{system,user}.reg | sed -n 's/^\(\[.*\]\) [0-9]*$/\1/p' | sort
}
files_of() { (cd "$1" && find . -mindepth 1 | sort); }

program_files="$(windows_env ProgramFiles)"
temp="$(unix_path "$(windows_env TEMP)")"

# install_round MODE SETUP-ARGUMENT...: one install, its checks, and the
# uninstall.
install_round() {
    mode="$1"
    shift
    local hive folder start_menu
    if [[ "$mode" == machine ]]; then
        hive=HKLM folder="$program_files\\Tidemark"
        start_menu="$(windows_env ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs"
    else
        hive=HKCU folder="$(windows_env LOCALAPPDATA)\\Programs\\Tidemark"
        start_menu="$(windows_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs"
    fi
    local unix_folder shortcut
    unix_folder="$(unix_path "$folder")"
    shortcut="$(unix_path "$start_menu")/Tidemark.lnk"

    echo "== install for $mode: $(basename "$setup") /S $*"
    snapshot >"$work/before"
    local status=0
    "$wine" "$setup" /S "$@" >"$work/install.log" 2>&1 || status=$?
    wineserver -w
    [[ "$status" == 0 ]] || { bad "the setup ended with $status: $(cat "$work/install.log")"; return; }
    check_installed "$hive" "$folder" "$unix_folder" "$shortcut"

    if [[ "$mode" == machine ]]; then
        if [[ "${TIDEMARK_INSTALLER_SKIP_E2E:-}" == 1 ]]; then
            echo "-- end to end left out (TIDEMARK_INSTALLER_SKIP_E2E=1)"
        else
            echo "-- end to end on the installed program"
            check "the installed program end to end" "$repo/tools/windows-e2e.sh" --arch "$arch" "$unix_folder"
        fi
        echo "-- the same setup again, as an update"
        status=0
        "$wine" "$setup" /S "$@" >"$work/install.log" 2>&1 || status=$?
        wineserver -w
        check "the update ended with 0" test "$status" = 0
        check_installed "$hive" "$folder" "$unix_folder" "$shortcut"
    else
        # A file of the user's own in the folder the program was put in.
        echo "mine" >"$unix_folder/platforms/notes.txt"
    fi
    uninstall "$hive" "$unix_folder" "$shortcut"
}

# uninstall HIVE UNIX-FOLDER SHORTCUT: the uninstall the entry names, and
# what it must leave.
uninstall() {
    local hive="$1" unix_folder="$2" shortcut="$3"
    echo "-- uninstall: the entry's QuietUninstallString"
    local quiet uninstaller status=0
    quiet="$(reg_value "$hive" QuietUninstallString)"
    [[ "$quiet" =~ ^\"([^\"]+)\"\ /S$ ]] || { bad "QuietUninstallString is $quiet"; return; }
    uninstaller="$(unix_path "${BASH_REMATCH[1]}")"
    # The uninstaller copies itself to the temporary folder, starts the copy
    # and returns: the copy is waited for with the prefix's other processes.
    "$wine" "$uninstaller" /S >"$work/uninstall.log" 2>&1 || status=$?
    wineserver -w
    check "the uninstaller ended with 0" test "$status" = 0
    if [[ "$mode" == machine ]]; then
        check "the folder is gone" test ! -e "$unix_folder"
    else
        check "only the user's own file is left in the folder" \
            test "$(files_of "$unix_folder" | tr '\n' ' ')" = "./platforms ./platforms/notes.txt "
        rm -rf "$unix_folder"
    fi
    check "the shortcut is gone" test ! -e "$shortcut"
    check "the entry in $hive is gone" lacks_key "$hive"
    # What is new in the prefix, but for the parents every per-user
    # installation shares, which Windows keeps once made: the folder
    # %LOCALAPPDATA%\Programs and the user's Uninstall key. (Wine itself
    # drops a key or two on the way.)
    snapshot >"$work/after"
    local left
    left="$(comm -13 "$work/before" "$work/after" |
        grep -vxF -e "$(unix_path "$(windows_env LOCALAPPDATA)\\Programs")" \
            -e '[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]' || true)"
    if [[ -z "$left" ]]; then
        ok "no file or registry key left in the prefix"
    else
        bad "left in the prefix: $(head -n 20 <<<"$left")"
    fi
}

# check_installed HIVE FOLDER UNIX-FOLDER SHORTCUT
check_installed() {
    local hive="$1" folder="$2" unix_folder="$3" shortcut="$4"
    [[ -d "$unix_folder" ]] || { bad "nothing was installed in $folder"; return; }
    echo "-- $hive\\$key"
    { "$wine" reg query "$hive\\$key" 2>&1 || true; } | tr -d '\r' | sed -n 's/^    /   /p'
    local name expected seen
    for name in DisplayName Publisher DisplayVersion DisplayIcon InstallLocation UninstallString \
        QuietUninstallString NoModify NoRepair; do
        case "$name" in
            DisplayName | Publisher) expected=Tidemark ;;
            DisplayVersion) expected="$version" ;;
            DisplayIcon) expected="$folder\\tidemark.exe" ;;
            InstallLocation) expected="$folder" ;;
            UninstallString) expected="\"$folder\\uninstall.exe\"" ;;
            QuietUninstallString) expected="\"$folder\\uninstall.exe\" /S" ;;
            NoModify | NoRepair) expected=0x1 ;;
        esac
        seen="$(reg_value "$hive" "$name")"
        if [[ "$seen" == "$expected" ]]; then ok "$name is $expected"; else bad "$name is '$seen', not '$expected'"; fi
    done
    # The size of what was installed, as the list shows it; a KB a file
    # more or less for rounding.
    local size
    size="$(reg_value "$hive" EstimatedSize)"
    check "EstimatedSize ($size) is the installed files' size in KB" python3 -c '
import os, sys
files = [os.path.join(root, name) for root, _, names in os.walk(sys.argv[2]) for name in names]
kb = sum(os.path.getsize(path) for path in files) / 1024
sys.exit(abs(int(sys.argv[1] or "0", 0) - kb) > len(files))' "$size" "$unix_folder"
    # HKCU's Software is one for both views.
    if [[ "$bits" == win64 && "$hive" == HKLM ]]; then
        check "no entry in the 32-bit registry" lacks_key "$hive" /reg:32
    fi

    echo "-- files in $folder"
    files_of "$unix_folder" | sed 's/^/   /'
    { files_of "$package"; echo ./uninstall.exe; } | sort >"$work/expected-files"
    if files_of "$unix_folder" | diff "$work/expected-files" - >"$work/files-diff"; then
        ok "the package's files and the uninstaller, no more"
    else
        bad "the installed files differ from the package's: $(grep '^[<>]' "$work/files-diff" | tr '\n' ' ')"
    fi
    check "the installed files are the package's bytes" \
        diff -r --exclude=uninstall.exe -q "$package" "$unix_folder"
    check "a shortcut Tidemark.lnk in the Start menu" test -f "$shortcut"
    # The target's path lies in the link as UTF-16 or in the system's code page.
    check "the shortcut leads to $folder\\tidemark.exe" python3 -c '
import sys
data, target = open(sys.argv[1], "rb").read().lower(), sys.argv[2].lower()
sys.exit(target.encode("utf-16-le") not in data and target.encode("latin-1") not in data)' \
        "$shortcut" "$folder\\tidemark.exe"
}

install_round machine
install_round user /CurrentUser

echo
if ((${#failures[@]} == 0)); then
    echo "the $bits installer under Wine ($arch prefix): passed, $checks checks"
else
    echo "the $bits installer under Wine ($arch prefix): ${#failures[@]} of $checks checks failed:"
    printf '  %s\n' "${failures[@]}"
    exit 1
fi
