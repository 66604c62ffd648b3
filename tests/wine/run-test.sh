#!/bin/sh
# CTest's emulator for a Windows build (CMAKE_CROSSCOMPILING_EMULATOR): runs a
# test program under Wine. Qt Test's log on standard output doesn't reach a
# pipe from there, so the program writes it to a file, shown afterwards; the
# program's exit code is the test's.
#   run-test.sh PROGRAM.exe [ARGUMENT...]
program="$1"
shift
# A 32-bit program (machine 014c in its PE header) runs in 32-bit Wine.
header="$(od -An --endian=little -tu4 -j60 -N4 "$program" | tr -d ' ')"
wine=/usr/lib/wine/wine64
[ "$(od -An --endian=little -tx2 -j$((header + 4)) -N2 "$program" | tr -d ' ')" = 014c ] && wine=wine
log="$(mktemp --suffix=.txt)"
"$wine" "$program" -o "Z:$(printf %s "$log" | tr / '\\'),txt" "$@"
status=$?
cat "$log"
rm -f "$log"
exit "$status"
