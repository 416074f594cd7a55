#!/usr/bin/env bash
# Builds the Debian package in a Release build directory and checks it as a user's system
# would take it: lintian (no errors), the desktop entry and AppStream validators, the files
# where a desktop looks for them, the installed programs' --version from an unpacked copy, and,
# as root, a real install and removal.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ostra_ensure_packages "${OSTRA_PACKAGE_PACKAGES[@]}"

cmake --preset package
cmake --build --preset package -j "$(nproc)"
(cd build/package && rm -f ./*.deb && cpack -G DEB)
deb=$(ls build/package/ostramanager_*_amd64.deb)
echo "== $deb"

# Lintian: errors fail the check; warnings are printed for the record.
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -n "$report" ] && echo "$report"
if echo "$report" | grep -q '^E:'; then
    echo "lintian found errors" >&2
    exit 1
fi

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
id=io.github.ostramanager.OstraManager
for file in usr/bin/OstraManager usr/bin/ostra-card \
            "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
            usr/share/icons/hicolor/scalable/apps/ostramanager.svg \
            usr/share/icons/hicolor/48x48/apps/ostramanager.png \
            usr/share/man/man1/ostra-card.1.gz usr/share/man/man1/OstraManager.1.gz \
            usr/share/bash-completion/completions/ostra-card usr/share/doc/ostramanager/copyright; do
    [ -e "$unpacked/$file" ] || { echo "missing from the package: /$file" >&2; exit 1; }
done
desktop-file-validate "$unpacked/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/$id.metainfo.xml"
man -l "$unpacked/usr/share/man/man1/ostra-card.1.gz" >/dev/null
man -l "$unpacked/usr/share/man/man1/OstraManager.1.gz" >/dev/null
version=$(sed -n 's/^project(OstraManager VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$("$unpacked/usr/bin/ostra-card" --version)" = "ostra-card $version" ]
[ "$(QT_QPA_PLATFORM=offscreen "$unpacked/usr/bin/OstraManager" --version 2>/dev/null)" = "OstraManager $version" ]
echo "the unpacked programs say version $version"
# The Russian translation travels inside the program: on a Russian system its help is Russian.
LANG=ru_RU.UTF-8 LC_ALL= LANGUAGE= QT_QPA_PLATFORM=offscreen "$unpacked/usr/bin/OstraManager" --help \
    2>/dev/null | grep -q "Менеджер настроек карты регистратора"
echo "the unpacked window program speaks Russian on a Russian system"

if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W ostramanager >/dev/null 2>&1; then
    dpkg -i "$deb"
    trap 'dpkg -r ostramanager >/dev/null 2>&1 || true; rm -rf "$unpacked"' EXIT
    [ "$(ostra-card --version)" = "ostra-card $version" ]
    man -w ostra-card >/dev/null && man -w OstraManager >/dev/null
    dpkg -r ostramanager
    if dpkg-query -W -f='${Status}' ostramanager 2>/dev/null | grep -q installed; then
        echo "the package did not remove cleanly" >&2
        exit 1
    fi
    echo "installed with dpkg -i and removed cleanly"
fi
echo "package check passed"
