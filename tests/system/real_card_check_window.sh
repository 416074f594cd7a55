# shellcheck shell=bash
# The driver "window" of real_card_check.sh: the genuine card and each counterfeit one are
# checked by OstraManager's "Check card…", driven through the accessibility bus as a screen
# reader user would, with real_card_check_window.py: the card chosen in the drive list with the
# arrow keys, the window's menu opened there with Shift+F10, Quick kept and Start pressed, the
# verdict read where the focus goes when the check ends. Each card is formatted by ostra-card
# format first (the one failing with I/O errors gets what the format laid out on an image) and
# mounted as a desktop mounts it, so that the drive list offers it. The genuine card must keep
# every byte and, mounted again, be back in the drive list; a fake's verdict names its real
# size and says not to use it, under the warning. The window runs in the cards' mount namespace
# in a session of its own (window_session.sh).
#
# OSTRA_CHECK_PICTURE=FILE: a PNG of the dialog showing a counterfeit card's verdict is saved
# there. docs/check-card.png is made so:
#   OSTRA_CHECK_PICTURE=docs/check-card.png bash tests/system/real_card_check.sh window

# shellcheck disable=SC2034,SC2154 # its variables are real_card_check.sh's, both ways
window_helper=$root/tests/system/real_card_check_window.py
picture=${OSTRA_CHECK_PICTURE:-}
# shellcheck source=tests/system/window_session.sh
source tests/system/window_session.sh
driver_packages=("${window_packages[@]}")

# card_in_list NAME MODE BYTES: the card (of MODE, announcing BYTES) formatted by ostra-card
# format, labelled as its name in capitals, and its first partition mounted as a desktop mounts
# it; where, in root_of.
declare -A root_of=()
card_in_list() {
    local name=$1 mode=$2 dev=${device_of[$1]} label old kernel log=$work/logs/format-$1
    label=$(tr '[:lower:]' '[:upper:]' <<<"$name")
    if [ "$mode" = eio ]; then
        formatted_from_image "$name" "$3" "$label" "$log" || return 1
    else
        old=$(blkid -p -s PTUUID -o value "$dev" 2>/dev/null)
        kernel_reads_tables "$dev" "$old" >"$work/logs/partx-$name.log" 2>&1 &
        kernel=$!
        processes+=("$kernel")
        card_cli "$log" root format "$dev" --label "$label" --yes
        if [ "$(status_of "$log")" != 0 ]; then
            fail "the $name card is formatted by ostra-card format" \
                "status $(status_of "$log"): $(cat "$log.out" "$log.err")"
            stop_pid "$kernel"
            return 1
        fi
        if ! wait "$kernel"; then
            fail "the $name card's new partition table is read" \
                "$(cat "$work/logs/partx-$name.log")"
            return 1
        fi
    fi
    udevadm settle --timeout=30
    # The FUSE file system marks the volume when it is first unmounted: that is done once here,
    # so that the check alone is what can change the card's bytes after.
    if ! mount_card fat32 "${dev}p1" rw || ! unmount_all_of "${dev}p1" ||
        ! mount_card fat32 "${dev}p1" rw; then
        fail "the $name card's file system mounts" "$mount_error"
        return 1
    fi
    root_of[$name]=$card_root/
}

# formatted_from_image NAME BYTES LABEL LOG: a card failing with I/O errors past its real size
# cannot be formatted: the format clears the copy of an old partition table in its last
# sectors, and stops there; nor can its table be read by tools that look there too. It gets
# what the format lays out on a card of its size, from an image file, as a seller's card comes
# formatted (all of it lies well within the first 16 MiB), and the kernel is given its partition
# as the image has it.
formatted_from_image() {
    local name=$1 dev=${device_of[$1]} image=$work/layout-$1.img log=$4 start sectors
    truncate -s "$2" "$image"
    card_cli "$log" root format "$image" --label "$3" --yes
    read -r start sectors < <(partx -g -n 1 -o START,SECTORS "$image" 2>>"$log.err")
    if [ "$(status_of "$log")" != 0 ] || [ -z "$sectors" ] ||
        ! dd if="$image" of="$dev" bs=1M count=16 oflag=direct conv=notrunc status=none \
            2>>"$log.err" || ! addpart "$dev" 1 "$start" "$sectors" 2>>"$log.err"; then
        fail "the $name card gets the layout ostra-card format makes" \
            "status $(status_of "$log"): $(cat "$log.out" "$log.err")"
        return 1
    fi
}

# check_in_window: each card of card_cases checked by the window.
check_in_window() {
    local errors=$work/logs/window.err began=$SECONDS row name mode real announce failure
    local dev label what before mounted

    echo "== the window's Check card… through the accessibility bus"
    startup=$work/startup
    cp -r demo "$startup"
    chmod -R a+rX "$startup"
    for row in "${card_cases[@]}"; do
        read -r name mode _ announce _ <<<"$row"
        [ -n "${device_of[$name]:-}" ] && card_in_list "$name" "$mode" "$announce"
    done
    window_session_start >>"$errors" 2>&1
    if [ "$window_session" != started ]; then
        fail "window: the window's session starts" "$(tail -n 5 "$errors")"
        return
    fi

    for row in "${card_cases[@]}"; do
        read -r name mode real announce _ _ failure <<<"$row"
        [ -n "${root_of[$name]:-}" ] || continue
        dev=${device_of[$name]}
        label=$(tr '[:lower:]' '[:upper:]' <<<"$name")
        # The system cannot read the file system of a card that fails past its real size
        # (blkid stops at the I/O error): the list shows it by its size and mount point.
        [ "$mode" = eio ] && label=""
        what="window: the $name card ($mode, $real of $announce bytes)"
        [ "$failure" = null ] && before=$(digest_of "${image_of[$name]}")
        if ! helper_step "$errors" "$what" check --card "$label" "$dev" "${root_of[$name]}" \
            --announced "$announce" --real "$real" --failure "$failure"; then
            fail "$what: the quick check is started from the window and its verdict read" \
                "$(tail -n 5 "$errors")"
            continue
        fi
        # The failing card's verdict is the check's alone: the system knew no volume of it to
        # mount again, so there is no note that this kernel mounts no FAT.
        if [ -n "$picture" ] && [ "$mode" = eio ]; then
            save_picture "Check card" "the verdict on the $name card"
        fi
        helper_step "$errors" "$what" close
        [ "$failure" = null ] || continue

        expect "$what: what the card stores is byte for byte as it was" "" \
            [ "$(digest_of "${image_of[$name]}")" = "$before" ]
        # Where the system mounted the card again, the window has it already; where it could
        # not (this kernel has no FAT), a desktop's mounter would.
        mounted=$(mount_points_of "${dev}p1" | head -n 1)
        if [ -z "$mounted" ]; then
            if ! mount_card fat32 "${dev}p1" rw; then
                fail "$what: the card mounts again" "$mount_error"
                continue
            fi
            mounted=$card_root
        fi
        helper_step "$errors" "$what" listed --label "$label" --root "${mounted%/}/"
    done
    echo "   the window's part took $((SECONDS - began)) s"
}
