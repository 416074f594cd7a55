#!/usr/bin/env bash
# Checks cards with ostra-card check on this machine's own disk stack (udevd, polkitd and
# udisksd on a private system bus), as root and as an ordinary user: a genuine loop card, and
# counterfeit cards that announce more than they store, made by tests/system/counterfeit_card.c
# (FUSE) with a loop device over its file: one that wraps round, one that loses what is written
# past its real size, one that fails with I/O errors there. Each fake is first checked with dd
# to do what it claims. The quick probe must find each fake, its real size and how it fails,
# in seconds, and leave a genuine card byte for byte as it was; the full check fills a
# formatted card's file system and must say genuine on the genuine card, and not on a fake
# formatted by ostra-card format. Disks that are no card are refused with nothing written.
# Then fakes whose controller buffers or caches what they lose, one whose address space is
# chained (stored, lost, then wrapped round), one storing nothing, a genuine card behind a write
# buffer, and checks killed midway whose next run puts back (OSTRA_CHECK_CACHED_FAKES=0 leaves
# them out).
#
# Its one argument names the driver: "cli" (ostra-card check, the default) runs all of that;
# "window" has the genuine card and the fakes quick-checked by the window's "Check card…"
# instead, driven through the accessibility bus (see real_card_check_window.sh).
#
#   bash tests/system/real_card_check.sh [cli|window]
#
# Run as root. Outside CI a machine that cannot do it is skipped; with CI=true that is a
# failure. Everything it starts it also ends: loop devices, then the fakes' FUSE daemons, the
# daemons, mounts, the mount namespace of the program, its polkit rule (in polkitd's own
# namespace) and its udev rule.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root=$(pwd)
# OSTRA_BUILD_DIR: another build of the project to try (default: build/default). Made whole: the
# program runs in a mount namespace whose working directory is /.
bin=$(realpath -m "${OSTRA_BUILD_DIR:-$root/build/default}/src")
cli=$bin/ostra-card
user=nobody
group=nogroup
KiB=1024
MiB=$((1024 * KiB))
# The quick probe of a 1 GiB card must take no longer than this, in seconds.
quick_limit=30

driver=${1:-cli}
driver_packages=()

# shellcheck source=scripts/deps.sh
source scripts/deps.sh
# shellcheck source=tests/system/disk_stack.sh
source tests/system/disk_stack.sh

case $driver in
    cli) ;;
    window)
        # shellcheck source=tests/system/real_card_check_window.sh
        source tests/system/real_card_check_window.sh
        ;;
    *)
        echo "usage: $0 [cli|window]" >&2
        exit 2
        ;;
esac

disk_stack_check "${OSTRA_CARD_CHECK_PACKAGES[@]}" "${driver_packages[@]}"
if [ "$driver" = window ]; then
    window_check
fi
for tool in gcc pkg-config python3 blkid partx fsck.fat sha256sum dd cmp; do
    if ! command -v "$tool" >/dev/null; then
        cannot "no $tool"
    fi
done
if ! pkg-config --exists fuse3; then
    cannot "no fuse3 library (libfuse3-dev) to build the counterfeit card with"
fi
if ! id "$user" >/dev/null 2>&1 || ! getent group "$group" >/dev/null; then
    cannot "no user $user or group $group to play the ordinary user"
fi
own_polkit_rules=yes
disk_stack_start

# The cards' images, and the fakes' mount points, lie in one folder, whose loop devices udisks
# counts as no system disk; the images in $work/fixed do not, as a computer's own disk.
cards=$work/cards
mkdir -p "$cards" "$work/fixed" "$work/backing" "$work/blocks"
if ! cards_not_system "$cards"; then
    cannot "no udev rule could be installed in /run/udev/rules.d"
fi
# The window sees a card again where the disk service mounts it (/media), too.
shared=("$work/mnt")
[ "$driver" = window ] && shared+=(/media)
if ! start_card_namespace "${shared[@]}"; then
    cannot "the shared mount folder and the program's mount namespace could not be made"
fi
udisks_rule on

# Without the card check, nothing below it can pass: said once, plainly.
has_check=yes
if ! "$cli" --help 2>&1 | grep -q '^ *check '; then
    has_check=no
    fail "ostra-card has a check command (ostra-card --help lists none)" \
        "$("$cli" --help 2>&1 | head -n 12)"
fi

# --- The counterfeit cards, and what they do -------------------------------------------------

echo "== counterfeit cards in FUSE, each checked with dd to do what it claims"

fake=$work/counterfeit_card
read -ra fuse_cflags <<<"$(pkg-config --cflags fuse3)"
read -ra fuse_libs <<<"$(pkg-config --libs fuse3)"
if ! gcc -std=c11 -O2 -Wall -Wextra -Wpedantic -Werror "${fuse_cflags[@]}" \
    tests/system/counterfeit_card.c -o "$fake" "${fuse_libs[@]}" >"$work/logs/gcc.log" 2>&1; then
    fail "the counterfeit card builds without a warning" "$(cat "$work/logs/gcc.log")"
    summary
    exit 1
fi
pass "the counterfeit card builds without a warning"

udisks_size_is() {
    [ "$(timeout 5 busctl --system get-property org.freedesktop.UDisks2 \
        "/org/freedesktop/UDisks2/block_devices/$(basename "$1")" \
        org.freedesktop.UDisks2.Block Size 2>/dev/null)" = "t $2" ]
}

# card_ready WHAT NAME STATUS: 0 when the card NAME was made (STATUS, its making's, is 0) and
# says removable in the program's namespace; else says what is wrong and gives 1.
card_ready() {
    if [ "$3" != 0 ]; then
        fail "$1: the card is made and udisks sees it" \
            "$(cat "$work/logs/fake-$2.log" 2>/dev/null; tail -n 5 "$work/logs/udisksd.log")"
        return 1
    fi
    if ! removable_card "$card"; then
        fail "$1: the card says removable in the program's namespace"
        return 1
    fi
}

# put DEVICE OFFSET FILE and get DEVICE OFFSET LENGTH FILE: FILE written to (read from) the
# device at OFFSET, past every cache.
put() {
    dd if="$3" of="$1" bs="$(stat -c %s "$3")" count=1 seek="$2" oflag=direct,seek_bytes \
        conv=notrunc status=none 2>>"$work/logs/dd.log"
}
get() {
    dd if="$1" of="$4" bs="$3" count=1 skip="$2" iflag=direct,skip_bytes status=none \
        2>>"$work/logs/dd.log"
}

# block NAME BYTES: random bytes in $work/blocks/NAME, whose path is printed.
block() {
    head -c "$2" /dev/urandom >"$work/blocks/$1"
    echo "$work/blocks/$1"
}

# got_back DEVICE OFFSET FILE...: what the device holds at OFFSET is the FILEs one after another.
got_back() {
    local dev=$1 offset=$2 length
    shift 2
    cat "$@" >"$work/blocks/want"
    length=$(stat -c %s "$work/blocks/want")
    get "$dev" "$offset" "$length" "$work/blocks/got" && cmp -s "$work/blocks/got" "$work/blocks/want"
}

# holds WHAT COMMANDS: passes when the dd COMMANDS (a shell string, run here) do as said;
# otherwise shows what dd said.
holds() {
    : >"$work/logs/dd.log"
    if eval "$2"; then
        pass "$1"
    else
        fail "$1" "$(cat "$work/logs/dd.log")"
    fi
}

# flood DEVICE OFFSET BYTES: BYTES of zeros written at OFFSET, past every cache.
flood() {
    dd if=/dev/zero of="$1" bs=1M iflag=count_bytes count="$3" seek="$2" \
        oflag=direct,seek_bytes conv=notrunc status=none 2>>"$work/logs/dd.log"
}

# fake_does WHAT MODE REAL ANNOUNCE DEVICE [FAKE OPTION...]: a block written past the real size
# comes back where the mode says, and so does a write across the real size, through the loop
# device; with the fake's --wrap-at, --buffer or --cache, each does what it says as well. A
# buffer is told from a cache one at a time: a card is given one or the other.
# shellcheck disable=SC2016,SC2034 # the commands, and the variables they use, are holds's
fake_does() {
    local what=$1 mode=$2 real=$3 announce=$4 dev=$5 far across low high zeros
    local wrap_at=$3 buffer=0 cache=0 answers=own lost_end flood_at
    shift 5
    while [ $# -gt 1 ]; do
        case $1 in
            --wrap-at) wrap_at=$2 ;;
            --buffer) buffer=$2 ;;
            --cache) cache=$2 ;;
            --cache-answers) answers=$2 ;;
        esac
        shift 2
    done
    far=$(block "$mode-far" 4096)
    across=$(block "$mode-across" 8192)
    low=$work/blocks/$mode-low
    high=$work/blocks/$mode-high
    zeros=$work/blocks/zeros
    head -c 4096 "$across" >"$low"
    tail -c 4096 "$across" >"$high"
    head -c 4096 /dev/zero >"$zeros"
    # Where writes are lost, past the real size: the buffer is filled there, out of the way
    # of the blocks looked at (the cache's two slots' worth past the real size).
    lost_end=$real
    [ "$mode" = drop ] && lost_end=$announce
    [ "$mode" = wrap ] && lost_end=$wrap_at
    flood_at=$(((real + 2 * cache + 8 * MiB) / MiB * MiB))
    if [ "$buffer" != 0 ] && { [ "$cache" != 0 ] ||
        [ $((flood_at + buffer + 16 * KiB)) -gt "$lost_end" ]; }; then
        fail "$what: its buffer can be checked (room to fill it where writes are lost, no cache)"
        return
    fi
    # forget OFFSET: the card's memory made to let go of the lost block at OFFSET: its buffer
    # filled with other writes, the cache's slot given another block, of zeros.
    forget() {
        { [ "$buffer" = 0 ] || flood "$dev" "$flood_at" "$buffer"; } &&
            { [ "$cache" = 0 ] || put "$dev" $(($1 + cache)) "$zeros"; }
    }
    local forgotten=""
    [ "$buffer$cache" != 00 ] && forgotten=" once the controller holds other writes"
    case $mode in
        wrap)
            if [ "$wrap_at" = "$real" ]; then
                holds "$what: a block written at its real size + 1 MiB is read at 1 MiB" \
                    'put "$dev" $((real + MiB)) "$far" && got_back "$dev" "$MiB" "$far"'
                holds "$what: a write across its real size goes on at offset 0" \
                    'put "$dev" $((real - 4096)) "$across" &&
                        got_back "$dev" $((real - 4096)) "$low" && got_back "$dev" 0 "$high"'
            else
                holds "$what: a block written at $wrap_at + 1 MiB is read at 1 MiB" \
                    'put "$dev" $((wrap_at + MiB)) "$far" && got_back "$dev" "$MiB" "$far"'
                holds "$what: a write across $wrap_at is lost up to it, and goes on at offset 0" \
                    'put "$dev" $((wrap_at - 4096)) "$across" && forget $((wrap_at - 4096)) &&
                        got_back "$dev" $((wrap_at - 4096)) "$zeros" &&
                        got_back "$dev" 0 "$high"'
            fi
            ;;
        eio)
            holds "$what: a block at its real size + 1 MiB can be neither written nor read" \
                'not put "$dev" $((real + MiB)) "$far" &&
                    not get "$dev" $((real + MiB)) 4096 "$work/blocks/got"'
            holds "$what: a read across its real size fails; the block below it is kept" \
                'put "$dev" $((real - 4096)) "$low" &&
                    not get "$dev" $((real - 4096)) 8192 "$work/blocks/got" &&
                    got_back "$dev" $((real - 4096)) "$low"'
            ;;
    esac
    # What drop loses everywhere past the real size, wrap with --wrap-at up to it.
    if [ "$lost_end" != "$real" ]; then
        holds "$what: a block written at its real size + 1 MiB is lost, and reads as zeros$forgotten" \
            'put "$dev" $((real + MiB)) "$far" && forget $((real + MiB)) &&
                got_back "$dev" $((real + MiB)) "$zeros"'
        if [ "$real" -ge 4096 ]; then
            holds "$what: a write across its real size is kept up to it, and lost past it$forgotten" \
                'put "$dev" $((real - 4096)) "$across" && forget "$real" &&
                    got_back "$dev" $((real - 4096)) "$low" "$zeros"'
        else
            holds "$what: a block written at offset 0 is lost, and reads as zeros$forgotten" \
                'put "$dev" 0 "$far" && forget 0 && got_back "$dev" 0 "$zeros"'
        fi
    fi
    if [ "$mode" != eio ]; then
        holds "$what: its last block can be read, as any card's" \
            'get "$dev" $((announce - 4096)) 4096 "$work/blocks/got"'
    fi
    local at=$((real + MiB)) first second
    first=$(block first 4096)
    second=$(block second 4096)
    if [ "$buffer" != 0 ]; then
        # A buffer that kept a sector where it was first written would have let it go: 8 KiB
        # more than the buffer holds are written after that first write.
        holds "$what: a block written past its real size is read back from the buffer" \
            'put "$dev" "$at" "$first" && got_back "$dev" "$at" "$first"'
        holds "$what: it stays while less than the buffer's $buffer bytes are written after it, and writing it again makes it the newest" \
            'flood "$dev" "$flood_at" $((buffer - 8 * KiB)) && got_back "$dev" "$at" "$first" &&
                put "$dev" "$at" "$second" &&
                flood "$dev" $((flood_at + buffer - 8 * KiB)) $((16 * KiB)) &&
                got_back "$dev" "$at" "$second"'
        holds "$what: once the buffer's $buffer bytes are written elsewhere, it reads as zeros" \
            'forget "$at" && got_back "$dev" "$at" "$zeros"'
    fi
    if [ "$cache" != 0 ]; then
        holds "$what: a block written past its real size is read back from the cache" \
            'put "$dev" "$at" "$first" && got_back "$dev" "$at" "$first"'
        if [ "$answers" = own ]; then
            holds "$what: the block the cache's $cache bytes further, in the same slot, reads as zeros" \
                'got_back "$dev" $((at + cache)) "$zeros"'
            holds "$what: written, that block takes the slot, and the first reads as zeros" \
                'put "$dev" $((at + cache)) "$second" && got_back "$dev" $((at + cache)) "$second" &&
                    got_back "$dev" "$at" "$zeros"'
        else
            holds "$what: the block the cache's $cache bytes further, in the same slot, reads what the slot holds" \
                'got_back "$dev" $((at + cache)) "$first"'
            holds "$what: written, that block takes the slot, and the first reads its data" \
                'put "$dev" $((at + cache)) "$second" && got_back "$dev" "$at" "$second"'
        fi
    fi
}

# scatter DEVICE OFFSET...: 64 KiB of random bytes at each OFFSET, for a card to hold something
# a probe that forgot to put it back would lose.
scatter() {
    local dev=$1 offset
    shift
    for offset in "$@"; do
        put "$dev" "$offset" "$(block scattered $((64 * KiB)))" || return 1
    done
}

# name: the card; mode: how it lies (plain: a genuine card, a sparse image; honest: the FUSE
# card storing all it announces, which must not look counterfeit by being FUSE); real and
# announce: its sizes in bytes; then what the check says: verdict, exit status, failure.
card_cases=(
    "genuine  plain  $((1024 * MiB))             $((1024 * MiB))  genuine     0  null"
    "honest   wrap   $((1024 * MiB))             $((1024 * MiB))  genuine     0  null"
    "wrapping wrap   $((200 * MiB))              $((1024 * MiB))  counterfeit 1  wraps"
    "losing   drop   $((150 * MiB + 64 * KiB))   $((1024 * MiB))  counterfeit 1  lost"
    "failing  eio    $((100 * MiB + 192 * KiB))  $((2048 * MiB))  counterfeit 1  io-error"
)
declare -A device_of=()  # card name: its loop device
declare -A image_of=()   # card name: the file holding what it stores
# The window is given the genuine card and the fakes; the honest FUSE card is the command
# line's.
if [ "$driver" = window ]; then
    mapfile -t card_cases < <(printf '%s\n' "${card_cases[@]}" | grep -v '^honest ')
fi
for row in "${card_cases[@]}"; do
    read -r name mode real announce _ <<<"$row"
    what="the $name card ($mode, storing $real of $announce bytes)"
    if [ "$mode" = plain ]; then
        new_blank_card "$name" "$announce" && image_of[$name]=$cards/$name.img
    else
        new_fake_card "$name" "$mode" "$real" "$announce" &&
            image_of[$name]=$work/backing/$name.img
    fi
    card_ready "$what" "$name" $? || continue
    device_of[$name]=$card
    expect "$what: udisks lists $card with the announced size" \
        "$(udisksctl info -b "$card" 2>&1 | grep -E 'Size|HintSystem')" udisks_size_is "$card" "$announce"
    if [ "$real" != "$announce" ]; then
        fake_does "$what" "$mode" "$real" "$announce" "$card"
    fi
done

if [ "$has_check" = no ]; then
    summary
    exit 1
fi

if [ "$driver" = window ]; then
    check_in_window
    summary
    [ "$failed" -eq 0 ]
    exit
fi

# --- The quick probe -------------------------------------------------------------------------

echo "== ostra-card check finds what each card stores, as root and as $user"

# json_field FILE KEY: what KEY holds in the one JSON object FILE holds: a string as it is, a
# whole number in digits, null, true or false; status 1 when FILE holds no such object.
json_field() {
    python3 - "$1" "$2" <<'PY'
import json, sys
try:
    with open(sys.argv[1], encoding="utf-8") as f:
        value = json.load(f)[sys.argv[2]]
except (OSError, ValueError, KeyError, TypeError):
    sys.exit(1)
if value is None:
    print("null")
elif isinstance(value, bool):
    print("true" if value else "false")
elif isinstance(value, float) and value.is_integer():
    print(int(value))
else:
    print(value)
PY
}

# field_is WHAT OUT_PREFIX KEY WANT: the JSON the program printed says WANT for KEY.
field_is() {
    local said
    said=$(json_field "$2.out" "$3")
    expect "$1: $3 is $4" "$(head -c 600 "$2.out"; head -c 600 "$2.err")" [ "$said" = "$4" ]
}

one_json_object() {
    json_field "$1" verdict >/dev/null
}

# offset_below VALUE LIMIT: VALUE is a whole number below LIMIT.
offset_below() {
    [[ $1 =~ ^[0-9]+$ ]] && [ "$1" -lt "$2" ]
}

one_of() {
    local value=$1 choice
    shift
    for choice in "$@"; do
        [ "$value" = "$choice" ] && return 0
    done
    return 1
}

positive_number() {
    python3 -c 'import sys; v = float(sys.argv[1]); sys.exit(0 if v > 0 else 1)' "$1" \
        2>/dev/null
}

# The genuine card carries a file system, as a user's card does, and more to lose besides.
genuine=${device_of[genuine]:-}
if [ -n "$genuine" ]; then
    kernel_reads_tables "$genuine" "" >"$work/logs/partx-genuine.log" 2>&1 &
    kernel=$!
    processes+=("$kernel")
    log=$work/logs/format-genuine
    card_cli "$log" root format "$genuine" --label GENUINE --yes
    expect "the genuine card is formatted by ostra-card format" \
        "status $(status_of "$log"): $(cat "$log.out" "$log.err")" [ "$(status_of "$log")" = 0 ]
    wait "$kernel" || fail "the genuine card's new partition table is read" \
        "$(cat "$work/logs/partx-genuine.log")"
    udevadm settle --timeout=30
    scatter "$genuine" $((300 * MiB + 4 * KiB)) $((1024 * MiB - 64 * KiB)) ||
        fail "the genuine card takes data past its file system's structures"
fi
for name in losing failing; do
    read -r _ _ real _ <<<"$(printf '%s\n' "${card_cases[@]}" | grep "^$name ")"
    if [ -n "${device_of[$name]:-}" ]; then
        scatter "${device_of[$name]}" $((7 * MiB + 4 * KiB)) $((real - 64 * KiB)) ||
            fail "the $name card takes data below its real size"
    fi
done

for row in "${card_cases[@]}"; do
    read -r name mode real announce verdict status failure <<<"$row"
    dev=${device_of[$name]:-}
    [ -n "$dev" ] || continue
    for who in root user; do
        what="the $name card ($mode, $real of $announce bytes), checked as $who"
        before=$(digest_of "${image_of[$name]}")
        log=$work/logs/check-$name-$who
        card_cli "$log" "$who" check "$dev" --json
        said="status $(status_of "$log"): $(head -c 600 "$log.out"; head -c 600 "$log.err")"
        echo "   the quick probe of the $name card as $who took $(seconds_of "$log") s"
        expect "$what: exits $status" "$said" [ "$(status_of "$log")" = "$status" ]
        expect "$what: prints one JSON object" "$said" one_json_object "$log.out"
        field_is "$what" "$log" verdict "$verdict"
        field_is "$what" "$log" announcedBytes "$announce"
        field_is "$what" "$log" usableBytes "$real"
        field_is "$what" "$log" failure "$failure"
        case $failure in
            null) field_is "$what" "$log" firstBadOffset null ;;
            # Wrapping, the first block found bad may be one the card wrote over.
            wraps)
                expect "$what: firstBadOffset is an offset on the card" "$said" \
                    offset_below "$(json_field "$log.out" firstBadOffset)" "$announce" ;;
            *) field_is "$what" "$log" firstBadOffset "$real" ;;
        esac
        expect "$what: takes at most $quick_limit s ($(seconds_of "$log") s)" "" \
            [ "$(cut -d. -f1 "$log.seconds")" -lt "$quick_limit" ]
        # What the probe overwrote it put back; on a card that wraps, it may itself have
        # overwritten what it saved.
        if [ "$failure" != wraps ]; then
            expect "$what: what the card stores is byte for byte as it was" "$said" \
                [ "$(digest_of "${image_of[$name]}")" = "$before" ]
        fi
    done
done

# --- The full check ----------------------------------------------------------------------------

echo "== ostra-card check --full fills a card's file system and reads it back"

# full_check WHAT NAME WHO: the card's first partition mounted (FUSE: this kernel has no FAT),
# and ostra-card check --full --json on its mount point; its output in $log.*.
cli_seconds=900
fuse_for_all=,allow_other
full_check() {
    local what=$1 dev=${device_of[$2]} who=$3
    log=$work/logs/full-$2-$who
    : >"$log.out"
    if ! mount_card fat32 "${dev}p1" rw; then
        fail "$what: the card's file system mounts" "$mount_error"
        return 1
    fi
    card_cli "$log" "$who" check "$card_root" --full --json
    echo "   the full check of the $2 card as $who took $(seconds_of "$log") s," \
        "writing at $(json_field "$log.out" writeBytesPerSecond) and reading at" \
        "$(json_field "$log.out" readBytesPerSecond) bytes per second"
    if [ "$2" = genuine ]; then
        dd_baseline "${dev}p1" "$(json_field "$log.out" filledBytes)"
    fi
    unmount_all_of "${dev}p1"
}

# dd_baseline PARTITION BYTES: a plain dd of as much, in the same pieces, onto the same mounted
# card and back (past the same caches), beside the check's own speeds.
dd_baseline() {
    local file=$card_root/dd-baseline.tmp pieces=$(($2 / 4194304)) began middle ended
    [ "$pieces" -gt 0 ] || return 0
    began=${EPOCHREALTIME/./}
    nsenter -t "$namespace_holder" -m -- dd if=/dev/zero of="$file" bs=4M count="$pieces" \
        conv=fsync status=none
    nsenter -t "$namespace_holder" -m -- dd if="$file" iflag=nocache count=0 status=none
    blockdev --flushbufs "$1"
    middle=${EPOCHREALTIME/./}
    nsenter -t "$namespace_holder" -m -- dd if="$file" of=/dev/null bs=4M iflag=nocache \
        status=none
    ended=${EPOCHREALTIME/./}
    nsenter -t "$namespace_holder" -m -- rm -f "$file"
    echo "   dd of the same $(($2 / 1048576)) MiB on the same card: writing at" \
        "$(($2 * 1000000 / (middle - began))) and reading at" \
        "$(($2 * 1000000 / (ended - middle))) bytes per second"
}

if [ -n "$genuine" ]; then
    what="the genuine card, checked in full as root"
    if full_check "$what" genuine root; then
        said="status $(status_of "$log"): $(head -c 600 "$log.out"; head -c 600 "$log.err")"
        expect "$what: exits 0" "$said" [ "$(status_of "$log")" = 0 ]
        field_is "$what" "$log" verdict genuine
        for key in writeBytesPerSecond readBytesPerSecond; do
            expect "$what: $key is a speed" "$said" \
                positive_number "$(json_field "$log.out" "$key")"
        done
        fsck.fat -n "${genuine}p1" >"$log.fsck" 2>&1
        checked=$?
        expect "$what: fsck finds its file system clean after" "$(cat "$log.fsck")" \
            [ "$checked" = 0 ]
    fi
fi

# The card that loses what is written past its real size, formatted by the program as a user
# would: the format writes only the structures at its start, so it succeeds.
losing=${device_of[losing]:-}
if [ -n "$losing" ]; then
    what="the losing card, formatted by ostra-card format and checked in full as $user"
    old=$(blkid -p -s PTUUID -o value "$losing" 2>/dev/null)
    kernel_reads_tables "$losing" "$old" >"$work/logs/partx-losing.log" 2>&1 &
    kernel=$!
    processes+=("$kernel")
    log=$work/logs/format-losing
    cli_seconds=300
    card_cli "$log" user format "$losing" --label LOSING --yes
    cli_seconds=900
    if [ "$(status_of "$log")" != 0 ]; then
        fail "$what: the format exits 0" "status $(status_of "$log"): $(cat "$log.out" "$log.err")"
        stop_pid "$kernel"
    elif ! wait "$kernel"; then
        fail "$what: the new partition table is read" "$(cat "$work/logs/partx-losing.log")"
    else
        pass "$what: the format exits 0"
        udevadm settle --timeout=30
        if full_check "$what" losing user; then
            said="status $(status_of "$log"): $(head -c 600 "$log.out"; head -c 600 "$log.err")"
            expect "$what: exits 1" "$said" [ "$(status_of "$log")" = 1 ]
            verdict=$(json_field "$log.out" verdict)
            expect "$what: the verdict is counterfeit or damaged ($verdict)" "$said" \
                one_of "$verdict" counterfeit damaged
        fi
    fi
fi

# --- Refusals, with nothing written ----------------------------------------------------------

echo "== what is no card to check is refused, and left as it was"

cli_seconds=60
if refusal_card fixed "$work/fixed"; then
    # Removable in the namespace, but the system counts it as its own (no udev rule for it).
    removable_card "$card"
    refused "a disk of the system's" "$work/fixed/fixed.img" root \
        "counts it as one of its own disks" check "$card" --json
else
    fail "the system's own loop disk is made"
fi
if refusal_card notremovable; then
    refused "a disk that is not removable" "$cards/notremovable.img" user \
        "not a card or stick" check "$card" --json
else
    fail "the card that is not removable is made"
fi
log=$work/logs/check-usage
card_cli "$log" root check
expect "no card named: exits 2" "status $(status_of "$log"): $(cat "$log.err")" \
    [ "$(status_of "$log")" = 2 ]

# --- Cards whose controller hides what they lose, and a check killed midway -------------------

if [ "${OSTRA_CHECK_CACHED_FAKES:-1}" = 1 ]; then
    GiB=$((1024 * MiB))

    # stored_digest FILE: a digest of the bytes of a sparse file that reads only what it holds:
    # holes and zero blocks alike count as zeros, as a read of them would give.
    stored_digest() {
        python3 - "$1" <<'PY'
import hashlib, os, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
size = os.fstat(fd).st_size
digest = hashlib.sha256(str(size).encode())
zero = bytes(1 << 20)
at = 0
while at < size:
    try:
        at = os.lseek(fd, at, os.SEEK_DATA)
    except OSError:
        break
    end = os.lseek(fd, at, os.SEEK_HOLE)
    at -= at % 4096
    while at < end:
        chunk = os.pread(fd, min(len(zero), end - at), at)
        if chunk != zero[: len(chunk)]:
            for i in range(0, len(chunk), 4096):
                piece = chunk[i : i + 4096]
                if piece.count(0) != len(piece):
                    digest.update((at + i).to_bytes(8, "little") + piece)
        at += len(chunk)
print(digest.hexdigest())
PY
    }

    # cache_in_range FILE WANT: the JSON's cacheBytes is a number within [WANT / 2,
    # 2 WANT + 64 MiB]: a probe measures a cache only roughly.
    cache_in_range() {
        local said
        said=$(json_field "$1" cacheBytes) || return 1
        [[ $said =~ ^[0-9]+$ ]] && [ "$said" -ge $(($2 / 2)) ] &&
            [ "$said" -le $((2 * $2 + 64 * MiB)) ]
    }

    echo "== cards whose controller hides what they lose: a write buffer, a cache of lost" \
        "writes, a chained address space"

    # name, how it lies, its real and announced sizes, who checks it, and the fake's options.
    # The sizes are those of cards users met; their images are sparse.
    # shellcheck disable=SC2206 # the options are words
    cached_cases=(
        "buffer64 drop $((8 * GiB))  $((64 * GiB))   root --buffer $((64 * MiB))"
        "buffer16 drop $((16 * GiB)) $((32 * GiB))   user --buffer $((16 * MiB))"
        "cacheown drop 7602094080    67108864000     root --cache $((256 * MiB)) --cache-answers own"
        "cacheany drop 7602094080    67108864000     root --cache $((256 * MiB)) --cache-answers any"
        "chained  wrap $((2 * GiB))  $((16 * GiB))   root --wrap-at $((4 * GiB))"
        "nothing  drop 0             $((1024 * GiB)) root --buffer $((1024 * MiB))"
        "buffered drop $((8 * GiB))  $((8 * GiB))    root --buffer $((64 * MiB))"
    )
    for row in "${cached_cases[@]}"; do
        read -r name mode real announce who options <<<"$row"
        read -ra options <<<"$options"
        what="the $name card ($mode, storing $real of $announce bytes, ${options[*]})"
        new_fake_card "$name" "$mode" "$real" "$announce" "${options[@]}"
        card_ready "$what" "$name" $? || continue
        dev=$card
        if [ "$real" != "$announce" ]; then
            fake_does "$what" "$mode" "$real" "$announce" "$dev" "${options[@]}"
        fi
        if [ "$real" -ge $((256 * MiB)) ]; then
            scatter "$dev" $((7 * MiB + 4 * KiB)) $((real / 2 + 4 * KiB)) $((real - 64 * KiB)) ||
                fail "$what: the card takes data below its real size"
        fi
        before=$(stored_digest "$work/backing/$name.img")
        log=$work/logs/check-$name-$who
        card_cli "$log" "$who" check "$dev" --json
        what="$what, checked as $who"
        said="status $(status_of "$log"): $(head -c 600 "$log.out"; head -c 600 "$log.err")"
        echo "   the quick probe of the $name card as $who took $(seconds_of "$log") s"
        if [ "$real" = "$announce" ]; then
            expect "$what: exits 0" "$said" [ "$(status_of "$log")" = 0 ]
            field_is "$what" "$log" verdict genuine
        else
            expect "$what: exits 1" "$said" [ "$(status_of "$log")" = 1 ]
            field_is "$what" "$log" verdict counterfeit
            for option in --buffer --cache; do
                for i in "${!options[@]}"; do
                    [ "${options[$i]}" = "$option" ] || continue
                    expect "$what: cacheBytes measures its ${options[$((i + 1))]} bytes" "$said" \
                        cache_in_range "$log.out" "${options[$((i + 1))]}"
                done
            done
        fi
        field_is "$what" "$log" announcedBytes "$announce"
        field_is "$what" "$log" usableBytes "$real"
        # A card that wraps round may have the probe overwrite what it saved.
        if [ "$mode" != wrap ]; then
            expect "$what: what the card stores is byte for byte as it was" "$said" \
                [ "$(stored_digest "$work/backing/$name.img")" = "$before" ]
        fi
    done

    echo "== a check killed midway leaves the next one to put back what it wrote"

    # midway ERR PID: waits, at most 120 s, until the check's progress on ERR says 30 % to
    # 90 %, or it has ended; polled often, as a quick probe is over in a fraction of a second.
    midway() {
        local deadline=$((SECONDS + 120))
        until grep -Eq ': [3-8][0-9]%' "$1" || not_alive "$2"; do
            [ "$SECONDS" -lt "$deadline" ] || return 1
            sleep 0.01
        done
    }

    # killed_check DEVICE MOMENT OUT_PREFIX: ostra-card check DEVICE, as root in the program's
    # namespace, killed (SIGKILL) after MOMENT seconds, or once its progress says 30 % to
    # 90 % (midway); its output in OUT_PREFIX.{out,err}.
    killed_check() {
        local pid
        nsenter -t "$namespace_holder" -m -- "$cli" check "$1" \
            >"$3.out" 2>"$3.err" </dev/null &
        pid=$!
        processes+=("$pid")
        if [ "$2" = midway ]; then
            midway "$3.err" "$pid"
        else
            sleep "$2"
        fi
        if alive "$pid"; then
            kill -KILL "$pid"
        fi
        wait_until 10 not_alive "$pid"
        wait "$pid" 2>/dev/null
    }

    if new_blank_card killed $((1 * GiB)); then
        killed=$card
        removable_card "$killed"
        head -c $((1 * GiB)) /dev/urandom | dd of="$killed" bs=1M iflag=fullblock oflag=direct \
            status=none
        sync
        before=$(digest_of "$cards/killed.img")
        outstanding=0
        for moment in 0.2 1 midway; do
            what="a check killed after $moment s"
            [ "$moment" = midway ] && what="a check killed midway"
            log=$work/logs/killed-$moment
            killed_check "$killed" "$moment" "$log"
            left=$(digest_of "$cards/killed.img")
            card_cli "$log-next" root check "$killed"
            said="status $(status_of "$log-next"): $(cat "$log-next.out" "$log-next.err" | head -c 900)"
            expect "$what: the next check exits 0" "$said" [ "$(status_of "$log-next")" = 0 ]
            expect "$what: the card is then byte for byte as it was" "$said" \
                [ "$(digest_of "$cards/killed.img")" = "$before" ]
            # Killed before it wrote, or after it put everything back, it left nothing.
            if [ "$left" != "$before" ]; then
                outstanding=$((outstanding + 1))
                expect "$what: the next check says it put back what the killed one left" \
                    "$said" grep -qi "put back" "$log-next.out" "$log-next.err"
            else
                echo "   $what left the card as it was"
            fi
        done
        # Otherwise none was killed with tags on the card, and nothing above was put to the test.
        expect "one of the killed checks left tags on the card for the next to put back" "" \
            [ "$outstanding" -gt 0 ]
    else
        fail "the card for the killed checks is made"
    fi
fi

summary
[ "$failed" -eq 0 ]
