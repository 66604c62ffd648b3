#!/usr/bin/env python3
"""Writes the NSIS lines that install and remove a Windows package folder.

    package-files.py PACKAGE-FOLDER OUTPUT.nsh

tidemark.nsi runs this while it compiles. Both macros come from the same walk
of the folder, so the uninstaller removes exactly the files the installer put
in place: a folder the user chose may hold files of their own, which must
survive the uninstall.
"""
import os
import sys


def installed(relative):
    """The quoted path of a file or folder under the install folder, with $
    doubled: NSIS reads it as the start of a variable."""
    if not relative:
        return '"$INSTDIR"'
    return '"$INSTDIR\\' + relative.replace("$", "$$") + '"'


def walk(source):
    """The package's folders, parents first, as (path under the package
    folder with backslashes, names of its files)."""
    folders = []
    seen = {}
    for root, dirs, files in os.walk(source):
        dirs.sort()
        relative = os.path.relpath(root, source)
        relative = "" if relative == "." else relative.replace(os.sep, "\\")
        for name in dirs + files:
            path = relative + "\\" + name if relative else name
            if '"' in name:
                sys.exit(f"{source}: {path}: Windows allows no quotes in a name")
            # Windows tells no case apart: one of the two would be lost.
            if seen.setdefault(path.lower(), path) != path:
                sys.exit(f"{source}: {seen[path.lower()]} and {path} are one file on Windows")
        folders.append((relative, sorted(files)))
    if "uninstall.exe" in seen:
        sys.exit(f"{source}: uninstall.exe is the uninstaller's name")
    return folders


def main(source, output):
    if not os.path.isfile(os.path.join(source, "tidemark.exe")):
        sys.exit(f"{source}: no tidemark.exe, not a package folder")
    folders = walk(source)

    lines = [f"; Written by package-files.py from {source}.", "!macro TIDEMARK_INSTALL_FILES"]
    for relative, files in folders:
        lines.append("  SetOutPath " + installed(relative))
        for name in files:
            # A path of the build machine: the compiler reads it as it is.
            local = os.path.join(source, *relative.split("\\"), name)
            lines.append(f'  File "{local}"')
    lines += ["  SetOutPath $INSTDIR", "!macroend", "", "!macro TIDEMARK_REMOVE_FILES"]
    for relative, files in folders:
        for name in files:
            lines.append("  Delete " + installed(relative + "\\" + name if relative else name))
    # Deepest first; RMDir without /r leaves a folder that still holds
    # anything else.
    for relative, _ in sorted(folders, key=lambda folder: -folder[0].count("\\")):
        if relative:
            lines.append("  RMDir " + installed(relative))
    lines.append("!macroend")
    with open(output, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: package-files.py PACKAGE-FOLDER OUTPUT.nsh")
    main(sys.argv[1], sys.argv[2])
