#!/usr/bin/env bash
# Builds OstraManager and starts it on the bundled demo start-up folder. Without a display it
# says so and shows the main job through ostra-card instead: a card image of the demo folder
# is written into a temporary folder and inspected.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ostra_ensure_packages "${OSTRA_BUILD_PACKAGES[@]}"

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target OstraManager ostra-card

root=$(pwd)
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    cd demo
    exec "$root/build/default/src/OstraManager"
fi

echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): showing the main job with ostra-card."
out=$(mktemp -d)
"$root/build/default/src/ostra-card" write --startup-dir "$root/demo" --out "$out/record.bin" \
    --card --firmware --sync
"$root/build/default/src/ostra-card" inspect "$out/record.bin"
echo "The card image is in $out/record.bin"
