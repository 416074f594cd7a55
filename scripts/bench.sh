#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them: a card image with a 64 MiB m.bin against a
# plain copy of the same bytes with the same flush, and three cards of a run at once against
# one alone, side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ostra_ensure_packages "${OSTRA_BUILD_PACKAGES[@]}"
cmake --preset release -DOSTRA_BUILD_GUI=OFF
cmake --build --preset release -j "$(nproc)" --target card_write_bench
cd build/release && ./bench/card_write_bench
