#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them, each beside what it is held to, and prints the
# ratios:
# - the window's start-up: OstraManager on the demo folder against a bare Qt dialog of the same
#   size (bench/BareDialog.cpp), from the start of the program until its window is mapped on
#   the screen (bench/WindowProbe.cpp), in turns, under Xvfb with a session bus of its own;
#   the medians of STARTUP_RUNS runs each (default 21), and the memory each then holds;
# - a card image with a 64 MiB m.bin against a plain copy of the same bytes with the same flush
#   and the same read-back past the cache, and three cards of a run at once against one alone
#   beside three plain copies at once against one (bench/CardWriteBenchmark.cpp).
# "bench.sh startup" or "bench.sh write" runs the one alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
release=$root/build/release

# The start-up runs, inside the X server and the session bus that the outer run starts.
if [ "${1:-}" = "--startup-runs" ]; then
    runs=$2
    probe=$release/bench/window_probe
    app=$release/src/OstraManager
    bare=$release/bench/bare_dialog
    export XDG_RUNTIME_DIR
    XDG_RUNTIME_DIR=$(mktemp -d)
    cd demo
    # Warm-up runs: the font cache and the files read are in memory for both, as on a desktop
    # where the program is started a second time. The bare dialog takes the window's size.
    size=$("$probe" "$app" | awk '{print $3}')
    "$probe" "$bare" "${size%x*}" "${size#*x}" >/dev/null
    for i in $(seq "$runs"); do
        # In turns, each first every other time.
        if [ $((i % 2)) -eq 1 ]; then
            echo "app $("$probe" "$app")"
            echo "bare $("$probe" "$bare" "${size%x*}" "${size#*x}")"
        else
            echo "bare $("$probe" "$bare" "${size%x*}" "${size#*x}")"
            echo "app $("$probe" "$app")"
        fi
    done
    rm -rf "$XDG_RUNTIME_DIR"
    exit 0
fi

what=${1:-all}
case $what in
    all | startup | write) ;;
    *)
        echo "usage: bench.sh [startup|write]" >&2
        exit 2
        ;;
esac
source scripts/deps.sh
ostra_ensure_packages "${OSTRA_BUILD_PACKAGES[@]}" "${OSTRA_BENCH_PACKAGES[@]}"
cmake --preset release -DOSTRA_BUILD_GUI=ON
cmake --build --preset release -j "$(nproc)" \
    --target card_write_bench OstraManager bare_dialog window_probe

times=$(mktemp)
json=$(mktemp)
trap 'rm -f "$times" "$json"' EXIT

median() {  # the median of column $2 of the rows of $times named $1
    awk -v who="$1" -v col="$2" '$1 == who { print $col }' "$times" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

startup_bench() {
    local runs=${STARTUP_RUNS:-21}
    echo "Start-up: OstraManager and a bare dialog of the same size, $runs runs each, in turns..."
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        dbus-run-session -- bash "$0" --startup-runs "$runs" >"$times" \
        2> >(grep -v AccessDenied >&2)
    awk -v a="$(median app 2)" -v b="$(median bare 2)" \
        -v ar="$(median app 3)" -v br="$(median bare 3)" \
        -v size="$(awk 'NR == 1 { print $4 }' "$times")" 'BEGIN {
        printf "  window mapped (%s), median: OstraManager %.1f ms, bare dialog %.1f ms: ratio %.2f\n",
               size, a, b, a / b
        printf "  resident memory, median: OstraManager %.1f MiB, bare dialog %.1f MiB: ratio %.2f\n",
               ar / 1024, br / 1024, ar / br
    }'
}

write_bench() {
    echo "Card write: the card image against its floor, one card and three at once..."
    (cd "$release" && ./bench/card_write_bench --benchmark_out="$json" --benchmark_out_format=json)
    /usr/bin/python3 - "$json" <<'EOF'
import json, sys
ms = {b["name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
def ratio(what, of, to):
    print(f"  {what}: {ms[of]:.1f} ms against {ms[to]:.1f} ms: ratio {ms[of] / ms[to]:.2f}")
ratio("card image, verified, against copy, flush and read-back",
      "BM_WriteCardImage", "BM_PlainCopyFlushReadBack")
ratio("three cards at once against one", "BM_ThreeCardsAtOnce", "BM_OneCardAlone")
ratio("three plain copies at once against one", "BM_ThreePlainCopiesAtOnce", "BM_PlainCopyWithFlush")
EOF
}

if [ "$what" != write ]; then
    startup_bench
fi
if [ "$what" != startup ]; then
    write_bench
fi
