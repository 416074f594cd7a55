#!/usr/bin/env bash
# Builds and runs every test: the normal build, the same tests under the address and
# undefined-behaviour sanitizers, and each fuzz target for a bounded time.
# FUZZ_SECONDS sets the time per fuzz target (default 60; 0 skips the fuzzing run).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ostra_ensure_packages "${OSTRA_BUILD_PACKAGES[@]}"

jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

echo "== build and test"
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== the window through the accessibility bus, as a screen reader drives it"
bash scripts/accessibility-check.sh

echo "== what a blind user hears: Orca walks the window with the keyboard"
bash scripts/speech-check.sh

echo "== cards written and ejected on this machine's own disk stack (udev, polkit, udisks)"
bash tests/system/real_card_stack.sh

echo "== many cards in one run: ostra-card provision on the same disk stack"
bash tests/system/real_card_provision.sh

echo "== many cards in one run: the window's dialog through the accessibility bus, same stack"
bash tests/system/real_card_provision.sh window

echo "== build and test under the sanitizers"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

if [ "$fuzz_seconds" -gt 0 ]; then
    echo "== fuzz each target for ${fuzz_seconds}s"
    cmake --preset fuzz
    cmake --build --preset fuzz -j "$jobs"
    artifacts=build/fuzz/artifacts
    mkdir -p "$artifacts"
    for target in fuzz/corpus/*/; do
        name=$(basename "$target")
        work=$(mktemp -d)
        # New inputs go to the scratch folder; the committed corpus is only read.
        "build/fuzz/fuzz/$name" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$work" "$target"
        rm -rf "$work"
    done
fi
echo "== the Debian package"
bash scripts/package-check.sh

echo "== cross-build for Windows and test under wine"
bash scripts/test-windows.sh

echo "All tests passed."
