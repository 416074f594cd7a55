#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them, each beside what it is held to, and prints the
# ratios:
# - the window's start-up: OstraManager on the demo folder against a bare Qt dialog of the same
#   size (bench/BareDialog.cpp), from the start of the program until its window is mapped on
#   the screen (bench/WindowProbe.cpp), in turns, under Xvfb with a session bus of its own;
#   the medians of STARTUP_RUNS runs each (default 21), and the memory each then holds;
# - a card image with a 64 MiB m.bin against a plain copy of the same bytes with the same flush
#   and the same read-back past the cache, and three cards of a run at once against one alone
#   beside three plain copies at once against one (bench/CardWriteBenchmark.cpp);
# - the card check: ostra-card check --json against f3probe (Debian's f3, non-destructive: it
#   puts back what it overwrote) on the same loop devices, in turns, on this machine's own disk
#   stack (tests/system/disk_stack.sh): a genuine card, and cards made by
#   tests/system/counterfeit_card.c that lose, wrap round, buffer or cache what they cannot
#   store; per card each one's verdict, usable size and median seconds of CHECK_RUNS runs each
#   (default 3), and the ratio of the times. It needs root; without it the part is skipped.
# "bench.sh startup", "bench.sh write" or "bench.sh check" runs the one alone.
#
# OSTRA_BENCH_BUILD_DIR: a build made elsewhere (default: build/release, configured and built
# here), used as it is: nothing is built. E.g. a copy of a build's src/ for the check alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
release=$(realpath -m "${OSTRA_BENCH_BUILD_DIR:-$root/build/release}")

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

# The card check's runs, in a shell of their own: the disk stack's helpers end what they
# started in an exit trap of theirs, and test and fail as they go (no -e).
if [ "${1:-}" = "--check-runs" ]; then
    set +eu +o pipefail
    runs=$2
    cli=$release/src/ostra-card
    KiB=1024
    MiB=$((1024 * KiB))
    GiB=$((1024 * MiB))
    # One run of either, at most this many seconds.
    cli_seconds=${CHECK_SECONDS:-900}
    # shellcheck source=scripts/deps.sh
    source scripts/deps.sh
    # shellcheck source=tests/system/disk_stack.sh
    source tests/system/disk_stack.sh
    disk_stack_check "${OSTRA_CARD_CHECK_PACKAGES[@]}" f3
    for tool in f3probe gcc pkg-config python3; do
        command -v "$tool" >/dev/null || cannot "no $tool"
    done
    pkg-config --exists fuse3 || cannot "no fuse3 library (libfuse3-dev) for the counterfeit cards"
    disk_stack_start
    cards=$work/cards
    mkdir -p "$cards" "$work/backing"
    cards_not_system "$cards" || cannot "no udev rule could be installed in /run/udev/rules.d"
    start_card_namespace "$work/mnt" || cannot "the program's mount namespace could not be made"

    fake=$work/counterfeit_card
    read -ra fuse_cflags <<<"$(pkg-config --cflags fuse3)"
    read -ra fuse_libs <<<"$(pkg-config --libs fuse3)"
    if ! gcc -std=c11 -O2 "${fuse_cflags[@]}" tests/system/counterfeit_card.c -o "$fake" \
        "${fuse_libs[@]}" >"$work/logs/gcc.log" 2>&1; then
        cat "$work/logs/gcc.log" >&2
        exit 1
    fi

    # f3probe_run DEVICE OUT: f3probe's findings in OUT: verdict, usable bytes, cache bytes.
    f3probe_run() {
        timeout "$cli_seconds" f3probe "$1" >"$2.log" 2>&1
        if [ $? -eq 124 ]; then
            echo "timed-out ? ?" >"$2"
            return
        fi
        python3 - "$2.log" >"$2" <<'PY'
import re, sys
text = open(sys.argv[1], errors="replace").read()
block = re.search(r"Physical block size:.*\(2\^(\d+) Bytes\)", text)
unit = 1 << int(block.group(1)) if block else 512
def size(label):
    m = re.search(label + r":.*\((\d+) blocks\)", text)
    return str(int(m.group(1)) * unit) if m else "?"
if "Good news" in text:
    verdict = "genuine"
else:
    m = re.search(r"Bad news: The device .* is (?:a counterfeit of type )?(\w+)", text)
    verdict = m.group(1) if m else "?"
    verdict = "counterfeit:" + verdict if "counterfeit" in text else verdict
print(verdict, size(r"\*Usable\* size"), size("Approximate cache size"))
PY
    }

    # ours_run DEVICE OUT: ostra-card check --json in the program's namespace, the same three.
    ours_run() {
        card_cli "$2" root check "$1" --json
        python3 - "$2.out" >"$2" <<'PY'
import json, sys
try:
    said = json.load(open(sys.argv[1]))
except (OSError, ValueError):
    said = {}
cache = said.get("cacheBytes")
print(said.get("verdict", "?"), said.get("usableBytes", "?"), "-" if cache is None else cache)
PY
    }

    # name, how it lies (plain: a genuine card, a sparse image), its real and announced sizes,
    # and the fake's options: the genuine cards, then those the check's tests meet.
    kinds=(
        "genuine  plain $((8 * GiB))  $((8 * GiB))"
        "buffered drop  $((8 * GiB))  $((8 * GiB))    --buffer $((64 * MiB))"
        "buffer64 drop  $((8 * GiB))  $((64 * GiB))   --buffer $((64 * MiB))"
        "buffer16 drop  $((16 * GiB)) $((32 * GiB))   --buffer $((16 * MiB))"
        "cacheown drop  7602094080    67108864000     --cache $((256 * MiB)) --cache-answers own"
        "cacheany drop  7602094080    67108864000     --cache $((256 * MiB)) --cache-answers any"
        "chained  wrap  $((2 * GiB))  $((16 * GiB))   --wrap-at $((4 * GiB))"
        "nothing  drop  0             $((1024 * GiB)) --buffer $((1024 * MiB))"
    )
    results=$work/results
    : >"$results"
    for row in "${kinds[@]}"; do
        read -r name mode real announce options <<<"$row"
        read -ra options <<<"$options"
        if [ "$mode" = plain ]; then
            new_blank_card "$name" "$announce"
        else
            new_fake_card "$name" "$mode" "$real" "$announce" "${options[@]}"
        fi || {
            echo "the $name card could not be made: $(cat "$work/logs/fake-$name.log" 2>/dev/null)" >&2
            continue
        }
        removable_card "$card" || echo "the $name card does not say removable" >&2
        for i in $(seq "$runs"); do
            # In turns, each first every other time.
            tools=(f3probe ours)
            [ $((i % 2)) -eq 0 ] && tools=(ours f3probe)
            for tool in "${tools[@]}"; do
                out=$work/out/$name-$tool-$i
                began=${EPOCHREALTIME/./}
                case $tool in
                    f3probe) f3probe_run "$card" "$out" ;;
                    ours) ours_run "$card" "$out" ;;
                esac
                ended=${EPOCHREALTIME/./}
                seconds=$(awk -v t=$((ended - began)) 'BEGIN { printf "%.2f", t / 1e6 }')
                echo "$name $real $announce $tool $(cat "$out") $seconds" >>"$results"
                echo "  $name, run $i: $tool $(cat "$out"), $seconds s" >&2
            done
        done
    done
    /usr/bin/python3 - "$results" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
kinds = list(dict.fromkeys(r[0] for r in rows))
def gib(n):
    return f"{int(n) / 2**30:.2f}"
def said(values):
    return "|".join(dict.fromkeys(values))
print(f"  {'card':9} {'stores of announced GiB':24} {'tool':10} {'verdict':20} "
      f"{'usable bytes':>14} {'cache bytes':>12} {'median s':>9}")
for kind in kinds:
    mine = [r for r in rows if r[0] == kind]
    real, announce = mine[0][1], mine[0][2]
    seconds = {}
    for n, tool in enumerate(("f3probe", "ours")):
        runs = [r for r in mine if r[3] == tool]
        if not runs:
            continue
        seconds[tool] = statistics.median(float(r[7]) for r in runs)
        label = f"{gib(real)} of {gib(announce)}" if n == 0 else ""
        print(f"  {kind if n == 0 else '':9} {label:24} "
              f"{'ostra-card' if tool == 'ours' else tool:10} {said(r[4] for r in runs):20} "
              f"{said(r[5] for r in runs):>14} {said(r[6] for r in runs):>12} "
              f"{seconds[tool]:9.2f}")
    if len(seconds) == 2 and seconds["f3probe"] > 0:
        print(f"  {'':9} {'':24} ratio ostra-card / f3probe: {seconds['ours'] / seconds['f3probe']:.3f}")
PY
    exit 0
fi

what=${1:-all}
case $what in
    all | startup | write | check) ;;
    *)
        echo "usage: bench.sh [startup|write|check]" >&2
        exit 2
        ;;
esac
source scripts/deps.sh
if [ -z "${OSTRA_BENCH_BUILD_DIR:-}" ]; then
    ostra_ensure_packages "${OSTRA_BUILD_PACKAGES[@]}" "${OSTRA_BENCH_PACKAGES[@]}"
    cmake --preset release -DOSTRA_BUILD_GUI=ON
    cmake --build --preset release -j "$(nproc)" \
        --target card_write_bench OstraManager bare_dialog window_probe ostra-card
elif [ "$what" = all ] || [ "$what" = startup ]; then
    ostra_ensure_packages "${OSTRA_BENCH_PACKAGES[@]}"
fi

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

check_bench() {
    local runs=${CHECK_RUNS:-3}
    echo "Card check: ostra-card check against f3probe on the same cards, $runs runs each, in turns..."
    bash "$0" --check-runs "$runs"
}

if [ "$what" = all ] || [ "$what" = startup ]; then
    startup_bench
fi
if [ "$what" = all ] || [ "$what" = write ]; then
    write_bench
fi
if [ "$what" = all ] || [ "$what" = check ]; then
    check_bench
fi
