#!/usr/bin/env bash
# Runs a cross-built Windows program under wine, quietly, in the project's own wine prefix, with
# the MinGW runtime (and, when unpacked, Qt) on its DLL path.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
qt_bin=${OSTRA_WINE_QT_BIN:-$here/build/windows/qt6-mingw/bin}
export WINEPATH="Z:${qt_bin};Z:/usr/lib/gcc/x86_64-w64-mingw32/12-posix;Z:/usr/x86_64-w64-mingw32/lib"
exec wine "$@"
