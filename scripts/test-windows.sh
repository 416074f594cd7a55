#!/usr/bin/env bash
# The Windows build: cross-builds with MinGW-w64, runs every test under wine (the window's tests
# too, when the Qt for MinGW in ../shared/toolchains is there), makes the Windows package and
# starts its OstraManager.exe from the unpacked zip on the demo folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ostra_ensure_packages "${OSTRA_WINDOWS_PACKAGES[@]}"

build=build/windows
qt_archive=../shared/toolchains/qt6.4.2-mingw-w64.tar.xz
mkdir -p "$build"
if [ -f "$qt_archive" ]; then
    if [ ! -d "$build/qt6-mingw" ] || [ "$qt_archive" -nt "$build/qt6-mingw" ]; then
        rm -rf "$build/qt6-mingw"
        tar -xJf "$qt_archive" -C "$build"
        touch "$build/qt6-mingw"
    fi
    qt=$PWD/$build/qt6-mingw
    gui=(-DOSTRA_BUILD_GUI=ON "-DCMAKE_PREFIX_PATH=$qt" "-DCMAKE_FIND_ROOT_PATH=$qt"
         -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
else
    echo "No Qt for MinGW at $qt_archive: building the core and ostra-card for Windows only."
    gui=(-DOSTRA_BUILD_GUI=OFF)
fi

# One private wine prefix, made once before the tests start (its first start is the slow one).
export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1 || true
wineserver -w || true

cmake --preset windows "${gui[@]}"
cmake --build --preset windows -j "$(nproc)"
# Inside one Xvfb display, so that every wine process, and the desktop they share, has one: the
# system menu test needs real windows.
xvfb-run -a ctest --preset windows -j "$(nproc)"
wineserver -k || true

echo "== Windows package"
(cd "$build" && cpack)
if [ -f "$qt_archive" ]; then
    unpacked=$(mktemp -d)
    trap 'rm -rf "$unpacked"' EXIT
    (cd "$unpacked" && unzip -q "$OLDPWD/$build"/OstraManager-*-windows-x86_64.zip)
    app=$(echo "$unpacked"/OstraManager-*/)
    # Started from the demo folder with only what the zip holds (no WINEPATH): its main window
    # must come up (an error box would carry another title).
    (cd "$app/demo" && WINEPATH= timeout 90 xvfb-run -a sh -c '
        wine ../OstraManager.exe & app=$!
        for i in $(seq 30); do
            if xwininfo -root -tree | grep -q "\"OstraManager"; then
                echo "OstraManager.exe started from the unpacked zip"; kill $app; exit 0
            fi
            sleep 1
        done
        echo "OstraManager.exe from the unpacked zip showed no main window" >&2; kill $app; exit 1')
fi
