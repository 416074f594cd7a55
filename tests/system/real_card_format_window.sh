# shellcheck shell=bash
# The driver "window" of real_card_format.sh: a freshly made card is formatted by OstraManager's
# "Format card…", driven through the accessibility bus as a screen reader user would, with
# real_card_format_window.py: the card chosen in the drive list with the arrow keys, the
# window's menu opened there with Shift+F10, the dialog given a label and a file system, the
# question read and answered. The card is then judged as the command line's cards are, and,
# mounted again as a desktop does, must be back in the drive list under its new label. The
# window runs in the cards' mount namespace in a session of its own (window_session.sh).
#
# OSTRA_FORMAT_PICTURE=FILE: a PNG of the dialog, filled in before its Format, is saved there.
# docs/format-card.png is made so:
#   OSTRA_FORMAT_PICTURE=docs/format-card.png bash tests/system/real_card_format.sh window

# shellcheck disable=SC2034,SC2154 # its variables are real_card_format.sh's, both ways
window_helper=$root/tests/system/real_card_format_window.py
picture=${OSTRA_FORMAT_PICTURE:-}
# shellcheck source=tests/system/window_session.sh
source tests/system/window_session.sh
driver_packages=("${window_packages[@]}")

# format_in_window: one card of 3 GiB holding FAT32, mounted as a desktop mounts it, formatted
# by the window as FAT32 (chosen, where Automatic gives the same) and judged by the SD rules.
format_in_window() {
    local old=OLDCARD label=RECWINDOW size="3.0 GB" errors=$work/logs/window.err
    local what="a 3 GiB card formatted by the window (FAT32 before, as root)" dev root
    local log=$work/logs/format-window kernel old_table mounted

    echo "== the window's Format card… through the accessibility bus"
    if ! new_card cards/window 3072 fat32 "$old"; then
        fail "$what: the card is made and udisks sees it" "$(tail -n 5 "$work/logs/udisksd.log")"
        return
    fi
    dev=$card
    if ! removable_card "$dev"; then
        fail "$what: the card says removable in the program's namespace"
        return
    fi
    if ! mount_card fat32 "$dev" rw; then
        fail "$what: the card mounts" "$mount_error"
        return
    fi
    root=$card_root/
    window_session_start >>"$errors" 2>&1
    if [ "$window_session" != started ]; then
        fail "$what: the window's session starts" "$(tail -n 5 "$errors")"
        return
    fi
    local card_args=(--card "$old" "$size" "$dev" "$root")
    if ! helper_step "$errors" window open "${card_args[@]}" --label "$label" --fs FAT32 \
        --automatic FAT32; then
        fail "$what: the dialog is opened and filled in" "$(tail -n 5 "$errors")"
        return
    fi
    if [ -n "$picture" ]; then
        save_picture "Format card" "the format dialog filled in"
    fi

    old_table=$(blkid -p -s PTUUID -o value "$dev" 2>/dev/null)
    kernel_reads_tables "$dev" "$old_table" >"$work/logs/partx-window.log" 2>&1 &
    kernel=$!
    processes+=("$kernel")
    if ! helper_step "$errors" window format "${card_args[@]}" --fs FAT32; then
        fail "$what: the format ends with its message" "$(tail -n 5 "$errors")"
        stop_pid "$kernel"
        return
    fi
    pass "$what: ends with its message: $(sed -n 's/^message: //p' <<<"$step_out")"
    expect "$what: no file system of the card is mounted any more" "" not is_mounted "$dev"
    if ! wait "$kernel"; then
        fail "$what: the new partition table is read" "$(cat "$work/logs/partx-window.log")"
        return
    fi
    judge_card "$what" "$dev" "$log" "$label" "" vfat:FAT32 0xb 32768 4194304

    # Where the system mounted the new volume, the window has it already; where it could not
    # (this kernel has no FAT), a desktop's mounter would.
    mounted=$(mount_points_of "${dev}p1" | head -n 1)
    if [ -z "$mounted" ]; then
        if ! mount_card "$fuse" "${dev}p1" rw; then
            fail "$what: the new file system mounts through FUSE" "$mount_error"
            return
        fi
        mounted=$card_root
    fi
    helper_step "$errors" window listed --label "$label" --root "${mounted%/}/"
}
