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

# Displays from 200 on: the window checks beside this script take theirs from 99 on, and two
# xvfb-run -a starting at one moment could otherwise pick the same number.
xvfb=(xvfb-run -a -n 200)

# One private wine prefix, made once before the tests start (its first start is the slow one).
export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1 || true
wineserver -w || true

cmake --preset windows "${gui[@]}"
cmake --build --preset windows -j "$(nproc)"
# Inside one Xvfb display, so that every wine process, and the desktop they share, has one: the
# system menu test needs real windows. One wineserver serves every test, started first and kept
# until the last has ended: no test starts while a server is coming up or going away.
# The desktop is started first, holding no test's output: a system process started by a test
# would keep that test's output open, and the test running, for as long as the server lives.
"${xvfb[@]}" sh -c 'wineserver -p &&
    wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 &&
    ctest --preset windows -j "$1"; status=$?
    wineserver -k; wineserver -w; exit $status' ctest "$(nproc)"

linux_card=build/default/src/ostra-card
if [ -x "$linux_card" ]; then
    echo "== the Linux build from an ASCII folder and the Windows build from a Cyrillic one agree"
    work=$(mktemp -d)
    other="$work/Карта €"
    cp -r demo "$work/ascii"
    cp -r demo "$other"
    # wine turns the arguments into UTF-16 by the locale: a UTF-8 one, as on any desktop.
    wine_card() { LC_ALL=C.UTF-8 scripts/wine-run.sh "$build/src/ostra-card.exe" "$@"; }
    clock=(--date 2005-03-27 --time 13:05:09 --correction -7 --sync)
    "$linux_card" write --startup-dir "$work/ascii" --out "$work/card.bin" --card --firmware \
        "${clock[@]}" >/dev/null 2>&1
    wine_card write --startup-dir "$other" --out "$other/запись €.bin" --card --firmware \
        "${clock[@]}" >/dev/null 2>&1
    cmp "$work/card.bin" "$other/запись €.bin"
    printf 'an older profile file' >"$other/профиль €.bin"
    "$linux_card" write --startup-dir "$work/ascii" --out "$work/profiles.bin" "${clock[@]}" >/dev/null
    wine_card write --startup-dir "$other" --out "$other/профиль €.bin" "${clock[@]}" >/dev/null
    cmp "$work/profiles.bin" "$other/профиль €.bin"
    if ls "$other" | grep -q '\.tmp$'; then
        echo "a temporary file was left beside the saved profile file" >&2
        exit 1
    fi
    wine_card inspect "$other/запись €.bin" >/dev/null
    wine_card inspect "$other/профиль €.bin" >/dev/null
    rm -rf "$work"
    echo "identical card and profile file; inspect reads both"
fi
wineserver -k || true

echo "== Windows package"
(cd "$build" && cpack)
zip=$(echo "$build"/OstraManager-*-windows-x86_64.zip)
installer=$(echo "$build"/OstraManager-*-windows-x86_64.exe)
echo "package sizes: zip $(stat -c %s "$zip") bytes, installer $(stat -c %s "$installer" 2>/dev/null || echo none)"
# Lean: every DLL without its debug sections, only the plugins the window loads.
if [ "$(stat -c %s "$zip")" -ge $((15 * 1024 * 1024)) ]; then
    echo "the zip is 15 MB or more" >&2
    exit 1
fi
if [ -f "$installer" ]; then
    echo "== the installer, installed and removed as a user would"
    version=$(sed -n 's/^project(OstraManager VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    timeout 600 "${xvfb[@]}" /usr/bin/python3 scripts/windows_install_check.py "$installer" "$version"
    wineserver -k || true
fi
if [ -f "$qt_archive" ]; then
    unpacked=$(mktemp -d)
    trap 'rm -rf "$unpacked"' EXIT
    (cd "$unpacked" && unzip -q "$OLDPWD/$build"/OstraManager-*-windows-x86_64.zip)
    app=$(echo "$unpacked"/OstraManager-*/)
    # Started from the demo folder with only what the zip holds (no WINEPATH): its main window
    # must come up (an error box would carry another title).
    (cd "$app/demo" && WINEPATH= timeout 90 "${xvfb[@]}" sh -c '
        wine ../OstraManager.exe & app=$!
        for i in $(seq 30); do
            if xwininfo -root -tree | grep -q "\"OstraManager"; then
                echo "OstraManager.exe started from the unpacked zip"; kill $app; exit 0
            fi
            sleep 1
        done
        echo "OstraManager.exe from the unpacked zip showed no main window" >&2; kill $app; exit 1')
fi
