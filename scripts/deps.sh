# Sourced by the other scripts: installs Debian packages only when they are missing.
ostra_ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# What building and testing needs on a fresh Debian 12.
OSTRA_BUILD_PACKAGES=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
    qt6-base-dev qt6-translations-l10n qt6-l10n-tools libgl-dev fonts-dejavu-core librsvg2-bin
    clang-14 libclang-rt-14-dev
    libsystemd-dev
    python3-dbusmock dbus-daemon python3-jsonschema
    # The formatter's images are judged by the system's own tools: blkid, fsck.fat, fsck.exfat.
    util-linux dosfstools exfatprogs
)

# What the start-up benchmark needs beyond the build: an X server, and Xlib for its probe.
OSTRA_BENCH_PACKAGES=(xvfb xauth libx11-dev)

# What the Windows cross build and its tests under wine need.
OSTRA_WINDOWS_PACKAGES=(
    g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth x11-utils unzip nsis cmark python3-pefile
)

# What building and checking the Debian package needs.
OSTRA_PACKAGE_PACKAGES=(
    dpkg-dev fakeroot lintian desktop-file-utils appstream librsvg2-bin man-db file
)

# What the window checks need: the accessibility bus, and Orca speaking through espeak-ng.
OSTRA_ACCESSIBILITY_PACKAGES=(
    xvfb xauth dbus dbus-x11 at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)
OSTRA_SPEECH_PACKAGES=(
    "${OSTRA_ACCESSIBILITY_PACKAGES[@]}" orca speech-dispatcher speech-dispatcher-espeak-ng
    espeak-ng openbox xdotool alsa-utils x11-xkb-utils x11-utils locales
)

# What the real disk stack needs: udev, polkit, udisks, and the file systems the cards carry.
OSTRA_DISK_STACK_PACKAGES=(
    udisks2 polkitd udev dbus e2fsprogs dosfstools fusefat exfat-fuse exfatprogs util-linux
)

# What the card check's counterfeit cards need: they are FUSE 3 programs, built by the test.
OSTRA_CARD_CHECK_PACKAGES=(libfuse3-dev gcc pkg-config python3)
