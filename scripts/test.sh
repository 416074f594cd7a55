#!/usr/bin/env bash
# Builds and runs every test: the normal build, the window checks and the real disk stack, the
# same tests under the address and undefined-behaviour sanitizers, each fuzz target for a
# bounded time, the Debian package, and the Windows build under wine.
# FUZZ_SECONDS sets the time per fuzz target (default 60; 0 skips the fuzzing run).
#
# The checks that mostly wait (Orca, the accessibility bus, udisks) and then the fuzzing run
# beside the builds that follow them rather than after them; what they said is printed when
# they end. The last lines give each step's time and the total.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/steps.sh
# Everything at once: one look at the package lists instead of one for each check.
ostra_ensure_packages "${OSTRA_BUILD_PACKAGES[@]}" "${OSTRA_ACCESSIBILITY_PACKAGES[@]}" \
    "${OSTRA_SPEECH_PACKAGES[@]}" "${OSTRA_DISK_STACK_PACKAGES[@]}" \
    "${OSTRA_PACKAGE_PACKAGES[@]}" "${OSTRA_WINDOWS_PACKAGES[@]}" x11-utils

jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs"
}

fuzz() {
    local artifacts=build/fuzz/artifacts target name work
    mkdir -p "$artifacts"
    for target in fuzz/corpus/*/; do
        name=$(basename "$target")
        work=$(mktemp -d)
        # New inputs go to the scratch folder; the committed corpus is only read.
        "build/fuzz/fuzz/$name" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$work" "$target"
        rm -rf "$work"
    done
}

# The checks that drive build/default's programs on real components; they wait far more than
# they compute.
window_and_disk_checks() {
    ostra_step "the window through the accessibility bus, as a screen reader drives it" \
        bash scripts/accessibility-check.sh
    ostra_step "what a blind user hears: Orca walks the window with the keyboard" \
        bash scripts/speech-check.sh
    ostra_step "cards written and ejected on this machine's own disk stack (udev, polkit, udisks)" \
        bash tests/system/real_card_stack.sh
    ostra_step "cards formatted on the same disk stack, judged by blkid, fsck and a FUSE mount" \
        bash tests/system/real_card_format.sh
    ostra_step "a card formatted by the window's Format card… through the accessibility bus" \
        bash tests/system/real_card_format.sh window
    ostra_step "cards checked for what they claim on the same disk stack, with counterfeit cards made in FUSE" \
        bash tests/system/real_card_check.sh
    ostra_step "cards checked from the window through the accessibility bus" \
        bash tests/system/real_card_check.sh window
    ostra_step "many cards in one run: ostra-card provision on the same disk stack" \
        bash tests/system/real_card_provision.sh
    ostra_step "many cards in one run: the window's dialog through the accessibility bus" \
        bash tests/system/real_card_provision.sh window
}

# Beside the builds: the checks that wait, then the fuzzing, which keeps one core busy for its
# whole time while the builds have the other.
beside_the_builds() {
    window_and_disk_checks
    if [ "$fuzz_seconds" -gt 0 ]; then
        ostra_step "build the fuzz targets" build fuzz
        ostra_step "fuzz each target for ${fuzz_seconds}s" fuzz
    fi
}

ostra_step "build" build default
ostra_step "unit tests" ctest --preset default -j "$jobs"
ostra_beside beside_the_builds

ostra_step "build under the sanitizers" build asan
ostra_step "unit tests under the sanitizers" ctest --preset asan -j "$jobs"
ostra_step "the Debian package" bash scripts/package-check.sh
ostra_step "cross-build for Windows and test under wine" bash scripts/test-windows.sh
ostra_join beside_the_builds

echo "All tests passed."
