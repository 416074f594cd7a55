#!/usr/bin/env bash
# Formats cards with ostra-card format on this machine's own disk stack: udevd, polkitd and
# udisksd on a private system bus, and cards that are loop devices over sparse image files of
# both sides of the FAT32/exFAT line, formatted as root and as an ordinary user. What the
# program left is judged by tools that are not ours: blkid, fsck.fat and fsck.exfat, dump.exfat,
# a FUSE mount, and a card image written onto it and inspected. It also checks what must be
# refused with nothing written: a disk that is no card, one the system counts as its own, a
# read-only card, a busy card, and a user the system's rules do not allow.
#
# Its one argument names the driver: "cli" (ostra-card format, the default) runs all of that;
# "window" has a card formatted by the window's "Format card…" instead, driven through the
# accessibility bus, and judged the same (see real_card_format_window.sh).
#
#   bash tests/system/real_card_format.sh [cli|window]
#
# Run as root. Outside CI a machine that cannot do it is skipped; with CI=true that is a
# failure. Everything it starts it also ends: daemons, loop devices, mounts, the mount namespace
# of the program, its polkit rule (in polkitd's own namespace) and its udev rule.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root=$(pwd)
# OSTRA_BUILD_DIR: another build of the project to try (default: build/default). Made whole: the
# program runs in a mount namespace whose working directory is /.
bin=$(realpath -m "${OSTRA_BUILD_DIR:-$root/build/default}/src")
cli=$bin/ostra-card
clock=(--date 2024-05-06 --time 07:08:09)
user=nobody
group=nogroup

driver=${1:-cli}
driver_packages=()

# shellcheck source=tests/system/disk_stack.sh
source tests/system/disk_stack.sh

case $driver in
    cli) ;;
    window)
        # shellcheck source=tests/system/real_card_format_window.sh
        source tests/system/real_card_format_window.sh
        ;;
    *)
        echo "usage: $0 [cli|window]" >&2
        exit 2
        ;;
esac

disk_stack_check "${driver_packages[@]}"
if [ "$driver" = window ]; then
    window_check
fi
for tool in blkid partx fsck.fat fsck.exfat dump.exfat sfdisk sha256sum; do
    if ! command -v "$tool" >/dev/null; then
        cannot "no $tool"
    fi
done
if ! id "$user" >/dev/null 2>&1 || ! getent group "$group" >/dev/null; then
    cannot "no user $user or group $group to play the ordinary user"
fi
own_polkit_rules=yes
disk_stack_start
startup=$work/startup
cp -r demo "$startup"
chmod -R a+rX "$startup"

# The cards' images lie in one folder, whose loop devices udisks counts as no system disk; the
# images in $work/fixed do not, as a computer's own disk.
cards=$work/cards
mkdir -p "$cards" "$work/fixed"
if ! cards_not_system "$cards"; then
    cannot "no udev rule could be installed in /run/udev/rules.d"
fi
# The window sees a card again where the disk service mounts it (/media), too.
shared=("$work/mnt")
[ "$driver" = window ] && shared+=(/media)
if ! start_card_namespace "${shared[@]}"; then
    cannot "the shared mount folder and the program's mount namespace could not be made"
fi

# udev_value DEVICE KEY: what blkid -p says of the device, in udev's words.
udev_value() {
    blkid -p -o udev "$1" 2>/dev/null | sed -n "s/^$2=//p" | head -n 1
}

inspect_clean() {
    "$cli" inspect "$1" >/dev/null 2>&1
}

# new_partitioned_card NAME MiB: a card with a partition table, its first partition exFAT, in
# $card; what each step said in $work/logs/made-NAME.log.
new_partitioned_card() {
    local image=$cards/$1.img
    {
        truncate -s "$2M" "$image" &&
            printf 'label: dos\nstart=2048, type=7\n' | sfdisk -q "$image" &&
            attach_loop "$image" && partx -a "$card" && udevadm settle --timeout=30 &&
            mkfs.exfat -L OLDPART "${card}p1" && udevadm settle --timeout=30 &&
            wait_until 20 udisks_knows "${card}p1" exfat
    } >"$work/logs/made-$1.log" 2>&1
}

# judge_card WHAT DEVICE LOG LABEL ID VERSION PARTTYPE CLUSTER BOUNDARY: what a format left on
# the card, as blkid, fsck and dump.exfat see it: a DOS partition table whose first partition is
# of PARTTYPE and holds VERSION (blkid's type:version) labelled LABEL, with the volume id ID (any,
# when the program named none), clean; clusters of CLUSTER bytes and the data area (and from
# 4 GiB of BOUNDARY on, the partition) on a boundary of BOUNDARY bytes, unless they are -. What
# fsck said goes to LOG.*; $fuse is the kind of mount_card that mounts it.
fuse=""
judge_card() {
    local what=$1 dev=$2 log=$3 label=$4 id=$5 version=$6 parttype=$7 cluster=$8 boundary=$9
    local part=${2}p1 found named start checked bytes_per_cluster data
    udevadm settle --timeout=30
    expect "$what: blkid finds a DOS partition table" "$(blkid -p -o udev "$dev")" \
        [ "$(udev_value "$dev" ID_PART_TABLE_TYPE)" = dos ]
    found=$(udev_value "$part" ID_FS_TYPE):$(udev_value "$part" ID_FS_VERSION)
    found=$found/$(udev_value "$part" ID_FS_LABEL)/$(udev_value "$part" ID_FS_UUID)
    named=${found##*/}
    if [ -n "$id" ]; then
        expect "$what: blkid finds $version labelled $label with the volume id said ($id)" \
            "$(blkid -p -o udev "$part")" [ "$found" = "$version/$label/$id" ]
    else
        expect "$what: blkid finds $version labelled $label, with a volume id" \
            "$(blkid -p -o udev "$part")" [ "${found%/*}/${named:+any}" = "$version/$label/any" ]
    fi
    expect "$what: the partition's type is $parttype" "$(blkid -p -o udev "$part")" \
        [ "$(udev_value "$part" ID_PART_ENTRY_TYPE)" = "$parttype" ]
    start=$(($(udev_value "$part" ID_PART_ENTRY_OFFSET) * 512))
    if [ "${version%%:*}" = exfat ]; then
        fsck.exfat -n "$part" >"$log.fsck" 2>&1
        checked=$?
        dump.exfat "$part" >"$log.dump" 2>&1
        bytes_per_cluster=$(sed -n 's/^Cluster size:[[:space:]]*//p' "$log.dump")
        data=$(($(sed -n 's/^Cluster Heap Offset (sector offset):[[:space:]]*//p' "$log.dump") * 512))
        fuse=exfat
    else
        fsck.fat -n -v "$part" >"$log.fsck" 2>&1
        checked=$?
        bytes_per_cluster=$(sed -n 's/^ *\([0-9]*\) bytes per cluster$/\1/p' "$log.fsck")
        data=$(sed -n 's/^Data area starts at byte \([0-9]*\) .*/\1/p' "$log.fsck")
        fuse=fat32
    fi
    expect "$what: fsck finds the file system clean" "$(cat "$log.fsck")" [ "$checked" = 0 ]
    if [ "$cluster" != - ]; then
        expect "$what: clusters of $cluster bytes" "$(cat "$log.fsck" "$log.dump" 2>/dev/null)" \
            [ "$bytes_per_cluster" = "$cluster" ]
        expect "$what: the data area starts on a boundary of $boundary bytes (at $((start + data)))" \
            "" [ $(((start + data) % boundary)) = 0 ]
        if [ "$boundary" -ge 4194304 ]; then
            expect "$what: the partition starts on the boundary (at $start)" "" \
                [ $((start % boundary)) = 0 ]
        fi
    fi
}

if [ "$driver" = window ]; then
    format_in_window
    summary
    [ "$failed" -eq 0 ]
    exit
fi

# --- Formatted cards, judged by other tools --------------------------------------------------

echo "== ostra-card format lays out cards of each size, as root and as $user"

# name: the card; MiB: its size; old: what is on it before (ext4 is mounted by udisks, where the
# program's namespace does not see it; exfat and fat32 through FUSE in the shared folder; part:
# a partition table whose first partition holds exFAT); named: how the card is named (device,
# mount point or partition); who; fs: --fs; erase: --erase or -; then what the SD rules give:
# the file system (blkid's type and version), the partition type, the cluster and the boundary the data
# area (and from 4 GiB of boundary on, the partition) starts on, in bytes.
format_cases=(
    "small   256   ext4  device    root  auto   --erase vfat:FAT16 0x6 16384  32768"
    "sdhc    3072  fat32 mount     user  auto   -       vfat:FAT32 0xb 32768  4194304"
    "sdxc    33792 exfat mount     root  auto   -       exfat:1.0  0x7 131072 16777216"
    "chosen  3072  part  partition user  exfat  -       exfat:1.0  0x7 -      -"
)
udisks_rule on
for row in "${format_cases[@]}"; do
    read -r name mib old named who fs erase version parttype cluster boundary <<<"$row"
    label=REC$(tr '[:lower:]' '[:upper:]' <<<"$name")
    what="$name card (${mib} MiB, $old before, named by its $named, as $who)"
    case $old in
        part) new_partitioned_card "$name" "$mib" ;;
        *) new_card "cards/$name" "$mib" "$old" "OLD$mib" ;;
    esac || {
        fail "$what: the card is made and udisks sees it" \
            "$(cat "$work/logs/made-$name.log" 2>/dev/null; tail -n 5 "$work/logs/udisksd.log")"
        continue
    }
    dev=$card
    if ! removable_card "$dev"; then
        fail "$what: the card says removable in the program's namespace"
        continue
    fi
    target=$dev
    case $named in
        mount)
            if ! mount_card "$old" "$dev" rw; then
                fail "$what: the old card mounts" "$mount_error"
                continue
            fi
            target=$card_root
            ;;
        partition) target=${dev}p1 ;;
        device)
            if ! mount_card "$old" "$dev" rw; then
                fail "$what: the old card mounts through udisks" "$mount_error"
                continue
            fi
            ;;
    esac
    old_table=$(blkid -p -s PTUUID -o value "$dev" 2>/dev/null)
    kernel_reads_tables "$dev" "$old_table" >"$work/logs/partx-$name.log" 2>&1 &
    kernel=$!
    processes+=("$kernel")
    options=(--label "$label" --fs "$fs" --yes)
    [ "$erase" = - ] || options+=("$erase")
    log=$work/logs/format-$name
    card_cli "$log" "$who" format "$target" "${options[@]}"
    said=$(cat "$log.out" "$log.err")
    if [ "$(status_of "$log")" != 0 ]; then
        fail "$what: exits 0" "status $(status_of "$log"): $said"
        stop_pid "$kernel"
        continue
    fi
    pass "$what: exits 0"
    expect "$what: no file system of the card is mounted any more" "$said" not is_mounted "$dev"
    # The new volume was seen through the disk service: mounted, or (this kernel has no FAT or
    # exFAT) said why not.
    expect "$what: the disk service showed the new volume and was asked to mount it" "$said" \
        grep -qE 'mounted at|did not mount the card.s new volume' "$log.out" "$log.err"
    if ! wait "$kernel"; then
        fail "$what: the new partition table is read" "$(cat "$work/logs/partx-$name.log")"
        continue
    fi
    id=$(sed -n 's/.*volume id \([0-9A-F-]*\).*/\1/p' "$log.out")
    judge_card "$what" "$dev" "$log" "$label" "$id" "$version" "$parttype" "$cluster" "$boundary"
    part=${dev}p1
    # The card is used as a card: mounted through FUSE, a card image written and inspected.
    if ! mount_card "$fuse" "$part" rw; then
        fail "$what: the new file system mounts through FUSE" "$mount_error"
        continue
    fi
    mnt=$card_root
    "$cli" write --startup-dir "$startup" --card --out "$mnt/record.bin" "${clock[@]}" \
        >"$log.write" 2>&1
    expect "$what: ostra-card writes a card image onto it" "$(cat "$log.write")" \
        grep -q "^wrote $mnt/record.bin" "$log.write"
    expect "$what: ostra-card inspect finds the image on the card clean" \
        "$("$cli" inspect "$mnt/record.bin" 2>&1 | tail -n 5)" inspect_clean "$mnt/record.bin"
    unmount_all_of "$part"
    if [ "${version%%:*}" = exfat ]; then
        fsck.exfat -n "$part" >"$log.fsck2" 2>&1
    else
        fsck.fat -n "$part" >"$log.fsck2" 2>&1
    fi
    checked=$?
    expect "$what: fsck finds it clean after the write" "$(cat "$log.fsck2")" [ "$checked" = 0 ]
done

# --- Ctrl-C during the erase ------------------------------------------------------------------

echo "== Ctrl-C stops the erase, and the card is formatted all the same"

erase_started() {
    grep -q '^erasing ' "$1"
}

what="a card whose erase is stopped by Ctrl-C"
if new_blank_card stopped 3G && removable_card "$card"; then
    dev=$card
    kernel_reads_tables "$dev" "" >"$work/logs/partx-stopped.log" 2>&1 &
    kernel=$!
    processes+=("$kernel")
    log=$work/logs/format-stopped
    # A background job starts with SIGINT ignored; the program is given it back, as a terminal's
    # would have it. nsenter and env become the program, so $! is its process.
    env --default-signal=INT nsenter -t "$namespace_holder" -m -- "$cli" format "$dev" \
        --label STOPPED --erase --yes >"$log.out" 2>"$log.err" </dev/null &
    formatter=$!
    processes+=("$formatter")
    if wait_until 60 erase_started "$log.err"; then
        kill -INT "$formatter"
    fi
    wait_until 120 not_alive "$formatter"
    wait "$formatter"
    status=$?
    said=$(cat "$log.out" "$log.err")
    expect "$what: exits 0" "status $status: $said" [ "$status" = 0 ]
    expect "$what: says the erase was stopped" "$said" grep -q 'the erase was stopped' "$log.err"
    if wait "$kernel"; then
        udevadm settle --timeout=30
        expect "$what: blkid finds FAT32 labelled STOPPED" "$(blkid -p -o udev "${dev}p1")" \
            [ "$(udev_value "${dev}p1" ID_FS_VERSION)/$(udev_value "${dev}p1" ID_FS_LABEL)" = FAT32/STOPPED ]
        fsck.fat -n "${dev}p1" >"$log.fsck" 2>&1
        checked=$?
        expect "$what: fsck finds it clean" "$(cat "$log.fsck")" [ "$checked" = 0 ]
    else
        fail "$what: the new partition table is read" "$(cat "$work/logs/partx-stopped.log")"
    fi
else
    fail "$what: the card is made"
fi

# --- Refusals, with nothing written ----------------------------------------------------------

echo "== what is no card to format is refused, and left as it was"

if refusal_card fixed "$work/fixed"; then
    # Removable in the namespace, but the system counts it as its own (no udev rule for it).
    removable_card "$card"
    refused "a disk of the system's" "$work/fixed/fixed.img" root \
        "counts it as one of its own disks" format "$card" --label NEVER --yes
else
    fail "the system's own loop disk is made"
fi

if refusal_card notremovable; then
    refused "a disk that is not removable" "$cards/notremovable.img" root \
        "not a card or stick" format "$card" --label NEVER --yes
else
    fail "the card that is not removable is made"
fi

if refusal_card readonly; then
    writable=$card
    attach_loop "$cards/readonly.img" -r
    ro=$card
    udevadm settle --timeout=30
    if [ -n "$ro" ] && wait_until 20 udisks_knows "$ro" vfat && removable_card "$ro"; then
        refused "a read-only card" "$cards/readonly.img" root "read-only" \
            format "$ro" --label NEVER --yes
    else
        fail "the read-only card is made"
    fi
    # A user whom the system's rules do not allow.
    removable_card "$writable"
    udisks_rule off
    refused "$user without the system's permission" "$cards/readonly.img" user "may not" \
        format "$writable" --label NEVER --yes
    udisks_rule on
else
    fail "the read-only card is made"
fi

holder_runs() {
    [ "$(cat "/proc/$1/comm" 2>/dev/null)" = sleep ]
}

# A program whose working directory is on the card holds it. The card is mounted read-only, so
# that only a format could change its bytes.
if refusal_card busy && removable_card "$card"; then
    busy=$card
    point=$work/mnt/busy
    mkdir -p "$point"
    fusefat -f -o ro,blkdev,fsname="$busy" "$busy" "$point" >>"$work/logs/fat32.log" 2>&1 &
    fuse_daemons+=($!)
    if wait_until 15 mounted_at "$point"; then
        (cd "$point" && exec sleep 600) &
        holder=$!
        processes+=("$holder")
        wait_until 10 holder_runs "$holder"
        refused "a busy card" "$cards/busy.img" root "in use by sleep (process $holder)" \
            format "$point" --label NEVER --yes
        expect "a busy card: it stays mounted" "" is_mounted "$busy"
        stop_pid "$holder"
    else
        fail "the busy card mounts" "$(tail -n 5 "$work/logs/fat32.log")"
    fi
else
    fail "the busy card is made"
fi

log=$work/logs/refused-folder
card_cli "$log" root format "$work" --yes
expect "a folder that is no mount point: exits 1 and says so" "$(cat "$log.err")" \
    grep -q "is neither a card's device nor the folder a card is mounted at" "$log.err"

summary
[ "$failed" -eq 0 ]
