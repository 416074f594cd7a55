#!/usr/bin/env bash
# Writes cards with ostra-card and with the window, and ejects them through this machine's own
# disk stack: udevd, polkitd and udisksd on a private system bus, and cards that are loop
# devices holding ext4 (mounted by udisks), exFAT (exfat-fuse) and FAT32 (fusefat). The fake
# disk service of eject_test.py says what the program asks for; only the real one says whether
# the card really comes free: whether the program still holds it, what polkit lets an ordinary
# user do, and what udisks answers when another program uses the card.
#
# Run as root. Outside CI a machine that cannot do it (no loop devices, no udevd, not root) is
# skipped; with CI=true that is a failure. Everything it starts it also ends: its daemons, loop
# devices, mounts, the mount namespace of the window and its polkit rule.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root=$(pwd)
# OSTRA_BUILD_DIR: another build of the project to try (default: build/default).
bin=${OSTRA_BUILD_DIR:-$root/build/default}/src
cli=$bin/ostra-card
window_app=$bin/OstraManager
window_helper=$root/tests/system/real_card_window.py

# The clock of every write from the command line, so that two writes can be compared byte for
# byte.
clock=(--date 2024-05-06 --time 07:08:09)
user=nobody
group=nogroup

passed=0
failed=0

pass() {
    echo "ok: $1"
    passed=$((passed + 1))
}

# fail WHAT [DETAIL]: DETAIL (what the program said) is shown indented under the finding.
fail() {
    echo "FAIL: $1"
    if [ $# -gt 1 ] && [ -n "$2" ]; then
        local line
        while IFS= read -r line; do
            echo "      | $line"
        done <<<"$2"
    fi
    failed=$((failed + 1))
}

# expect WHAT DETAIL COMMAND...: passes when COMMAND succeeds.
expect() {
    local what=$1 detail=$2
    shift 2
    if "$@"; then
        pass "$what"
    else
        fail "$what" "$detail"
    fi
}

not() {
    ! "$@"
}

summary() {
    echo "$passed passed, $failed failed"
}

# A machine that cannot run this: skipped, except in CI where it is a failure.
cannot() {
    if [ "${CI:-}" = true ]; then
        fail "cannot run here: $1"
        summary
        exit 1
    fi
    echo "real_card_stack: skipped: $1"
    exit 0
}

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds, at most SECONDS.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            return 1
        fi
        sleep 0.2
    done
}

# --- What this script starts, so that the exit trap ends exactly that -----------------------

work=""
processes=()  # a user's program holding a card, the window's namespace and session
fuse_daemons=()
daemons=()    # started in this order, stopped in reverse: dbus-daemon, udevd, polkitd, udisksd
loops=()      # /dev/loopN attached here
rule_file=""  # the polkit rule, while it is installed
shared_media=""

# Running and not yet a zombie.
alive() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat:0:1}" != Z ]
}

not_alive() {
    ! alive "$1"
}

# A child of this shell: a PID that has since gone to another process is never signalled.
ours() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "$(cut -d' ' -f2 <<<"$stat")" = "$$" ]
}

stop_pid() {
    local pid=$1
    if ours "$pid" && alive "$pid"; then
        kill -TERM "$pid" 2>/dev/null
        if ! wait_until 5 not_alive "$pid"; then
            kill -KILL "$pid" 2>/dev/null
            wait_until 5 not_alive "$pid"
        fi
    fi
    if ours "$pid"; then
        wait "$pid" 2>/dev/null
    fi
    return 0
}

majmin() {
    cat "/sys/class/block/$(basename "$1")/dev"
}

# The mount points of a block device in this namespace's mount table.
mount_points_of() {
    local number
    number=$(majmin "$1") || return 0
    awk -v d="$number" '$3 == d { print $5 }' /proc/self/mountinfo
}

is_mounted() {
    [ -n "$(mount_points_of "$1")" ]
}

# The device number the mount table gives for a mount point.
device_number_at() {
    awk -v m="$1" '$5 == m { print $3 }' /proc/self/mountinfo | tail -n 1
}

unmount_all_of() {
    local point
    while read -r point; do
        [ -n "$point" ] || continue
        timeout 20 umount "$point" 2>/dev/null || timeout 20 umount -l "$point" 2>/dev/null
    done < <(mount_points_of "$1")
}

cleanup() {
    local status=$? i pid dev
    for pid in "${processes[@]}"; do
        stop_pid "$pid"
    done
    for dev in "${loops[@]}"; do
        unmount_all_of "$dev"
    done
    # Unmounted, a FUSE daemon ends by itself; one that does not is stopped.
    for pid in "${fuse_daemons[@]}"; do
        stop_pid "$pid"
    done
    for dev in "${loops[@]}"; do
        losetup -d "$dev" 2>/dev/null
    done
    for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
        stop_pid "${daemons[$i]}"
    done
    if [ -n "$rule_file" ]; then
        rm -f "$rule_file"
    fi
    if [ -n "$shared_media" ]; then
        timeout 20 umount "$shared_media" 2>/dev/null || timeout 20 umount -l "$shared_media"
    fi
    if [ -n "$work" ]; then
        rm -rf "$work"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- What the machine must have -----------------------------------------------------------------

if [ "$(id -u)" -ne 0 ]; then
    cannot "not root: loop devices, mounts and the disk service need it"
fi
if [ ! -e /dev/loop-control ]; then
    cannot "no /dev/loop-control: this machine has no loop devices"
fi

# shellcheck source=scripts/deps.sh
source scripts/deps.sh
# Without systemd the packages' services cannot start; the packages install all the same.
ostra_ensure_packages udisks2 polkitd udev dbus e2fsprogs dosfstools fusefat exfat-fuse \
    exfatprogs util-linux xvfb xauth dbus-x11 at-spi2-core python3-pyatspi gir1.2-atspi-2.0 ||
    echo "real_card_stack: the package installation reported errors; going on with what is there"

udevd_bin=""
for candidate in /lib/systemd/systemd-udevd /usr/lib/systemd/systemd-udevd; do
    if [ -x "$candidate" ]; then
        udevd_bin=$candidate
        break
    fi
done
if [ -z "$udevd_bin" ]; then
    cannot "no udevd binary (/lib/systemd/systemd-udevd)"
fi
for tool in /usr/libexec/udisks2/udisksd /usr/lib/polkit-1/polkitd; do
    if [ ! -x "$tool" ]; then
        cannot "no $tool"
    fi
done
for tool in dbus-daemon busctl udevadm udisksctl losetup mkfs.ext4 mkfs.exfat mkfs.vfat fusefat \
    mount.exfat-fuse setpriv; do
    if ! command -v "$tool" >/dev/null; then
        cannot "no $tool"
    fi
done
if [ ! -e /dev/fuse ] || ! grep -qw fuseblk /proc/filesystems; then
    cannot "no FUSE block-device mounts here (/dev/fuse, fuseblk)"
fi
if ! grep -qw ext4 /proc/filesystems; then
    cannot "this kernel has no ext4"
fi
if ! id "$user" >/dev/null 2>&1 || ! getent group "$group" >/dev/null; then
    cannot "no user $user or group $group to play the ordinary user"
fi
if [ ! -x "$cli" ]; then
    cannot "no $cli: build the project first"
fi

work=$(mktemp -d /tmp/ostra-real-card.XXXXXX)
# The ordinary user reaches the bus, the start-up folder and its card through here.
chmod 0755 "$work"
mkdir -p "$work/mnt" "$work/logs" "$work/out"
startup=$work/startup
cp -r demo "$startup"
chmod -R a+rX "$startup"

# --- The disk stack -------------------------------------------------------------------------

echo "== the disk stack: a private system bus, udev, polkit and udisks"

# The machine's own bus stays untouched. This copy of its configuration listens in the work
# folder, runs as root, and starts no services by itself: a service that is not running here
# must fail at once rather than be started from the machine's own service files.
bus_socket=$work/system_bus_socket
sed -e '/<user>/d' -e '/<pidfile>/d' -e '/<syslog\/>/d' -e '/<standard_system_servicedirs\/>/d' \
    -e '/<servicehelper>/d' \
    -e "s|<listen>.*</listen>|<listen>unix:path=$bus_socket</listen>|" \
    -e 's|<includedir>\([^/][^<]*\)</includedir>|<includedir>/usr/share/dbus-1/\1</includedir>|' \
    /usr/share/dbus-1/system.conf >"$work/system.conf"
dbus-daemon --config-file="$work/system.conf" --nofork --nopidfile >"$work/logs/dbus.log" 2>&1 &
daemons+=($!)
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$bus_socket

bus_answers() {
    timeout 5 busctl --system status org.freedesktop.DBus >/dev/null 2>&1
}
if ! wait_until 15 bus_answers; then
    cannot "the private system bus did not start: $(cat "$work/logs/dbus.log")"
fi

name_on_bus() {
    timeout 5 busctl --system status "$1" >/dev/null 2>&1
}

name_gone() {
    ! name_on_bus "$1"
}

# udisks ignores a block device udev has not processed. A udevd of this script's own starts with
# an empty database, so it is given every block device there already is.
if timeout 5 udevadm control --ping >/dev/null 2>&1; then
    echo "using the udevd that runs on this machine"
else
    "$udevd_bin" >"$work/logs/udevd.log" 2>&1 &
    daemons+=($!)
    udevd_answers() {
        timeout 5 udevadm control --ping >/dev/null 2>&1
    }
    if ! wait_until 15 udevd_answers; then
        cannot "udevd did not start: $(cat "$work/logs/udevd.log")"
    fi
    udevadm trigger --subsystem-match=block --action=add
    udevadm settle --timeout=30
fi

# polkitd reads its rules when it starts; restarting it is how the rule comes and goes.
polkitd_pid=""
start_polkitd() {
    /usr/lib/polkit-1/polkitd --no-debug >>"$work/logs/polkitd.log" 2>&1 &
    polkitd_pid=$!
    daemons+=("$polkitd_pid")
    wait_until 15 name_on_bus org.freedesktop.PolicyKit1
}
stop_polkitd() {
    stop_pid "$polkitd_pid"
    wait_until 10 name_gone org.freedesktop.PolicyKit1
}
if ! start_polkitd; then
    cannot "polkitd did not take its name on the bus: $(cat "$work/logs/polkitd.log")"
fi
/usr/libexec/udisks2/udisksd >"$work/logs/udisksd.log" 2>&1 &
daemons+=($!)
if ! wait_until 30 name_on_bus org.freedesktop.UDisks2; then
    cannot "udisksd did not take its name on the bus: $(cat "$work/logs/udisksd.log")"
fi

# The rule gives the ordinary user the disk service as a desktop's active session has it.
set_rule() {
    local want=$1
    if [ "$want" = on ] && [ -z "$rule_file" ]; then
        stop_polkitd
        rule_file=/etc/polkit-1/rules.d/49-ostra-real-card-$$.rules
        cat >"$rule_file" <<EOF || return 1
// Installed by tests/system/real_card_stack.sh while it runs, removed when it ends.
polkit.addRule(function(action, subject) {
    if (action.id.indexOf("org.freedesktop.udisks2.") === 0 && subject.user === "$user") {
        return polkit.Result.YES;
    }
});
EOF
        chmod 0644 "$rule_file"
        start_polkitd
    elif [ "$want" = off ] && [ -n "$rule_file" ]; then
        stop_polkitd
        rm -f "$rule_file"
        rule_file=""
        start_polkitd
    fi
}

# --- Cards ----------------------------------------------------------------------------------

udisks_knows() {
    local answer
    answer=$(timeout 5 busctl --system get-property org.freedesktop.UDisks2 \
        "/org/freedesktop/UDisks2/block_devices/$(basename "$1")" \
        org.freedesktop.UDisks2.Block IdType 2>/dev/null) || return 1
    [ "$answer" = "s \"$2\"" ]
}

# new_card NAME MEGABYTES KIND LABEL: a freshly formatted card on a loop device, in $card.
# KIND: ext4, exfat or fat32.
card=""
new_card() {
    local image=$work/$1.img kind=$3 label=$4 type
    card=""
    truncate -s "$2M" "$image"
    case $kind in
        ext4) mkfs.ext4 -q -F -L "$label" "$image" && type=ext4 ;;
        exfat) mkfs.exfat -L "$label" "$image" >/dev/null && type=exfat ;;
        fat32) mkfs.vfat -F 32 -n "$label" "$image" >/dev/null && type=vfat ;;
    esac || return 1
    card=$(losetup -f --show "$image") || return 1
    loops+=("$card")
    udevadm settle --timeout=30
    wait_until 20 udisks_knows "$card" "$type"
}

mounted_at() {
    [ -n "$(device_number_at "$1")" ]
}

# mount_card KIND DEVICE rw|ro: mounts as a user's desktop or reader would, in $card_root;
# on failure $mount_error says why.
# The ext4 card goes through udisks; this kernel has no exFAT or FAT driver, so those cards are
# FUSE mounts on the block device itself (fuseblk), which the mount table lists with the
# loop device's number, as it does a kernel mount.
card_root=""
mount_error=""
mount_card() {
    local kind=$1 dev=$2 mode=$3 point reply
    card_root=""
    point=$work/mnt/$(basename "$dev")-$kind
    case $kind/$mode in
        ext4/rw)
            reply=$(timeout 30 udisksctl mount --no-user-interaction -b "$dev" 2>&1)
            card_root=$(sed -n 's/^Mounted .* at \(.*\)$/\1/p' <<<"$reply" | sed 's/\.$//')
            mount_error=$reply
            [ -n "$card_root" ]
            return
            ;;
        ext4/ro)
            mkdir -p "$point"
            mount_error=$(timeout 20 mount -o ro "$dev" "$point" 2>&1) || return 1
            ;;
        exfat/*)
            mkdir -p "$point"
            # In the foreground (-d), so this shell knows the daemon's PID.
            mount.exfat-fuse -d -o "$mode" "$dev" "$point" >>"$work/logs/exfat.log" 2>&1 &
            fuse_daemons+=($!)
            ;;
        fat32/*)
            mkdir -p "$point"
            local option=$mode
            [ "$mode" = rw ] && option=rw+
            fusefat -f -o "$option,blkdev,fsname=$dev" "$dev" "$point" \
                >>"$work/logs/fat32.log" 2>&1 &
            fuse_daemons+=($!)
            ;;
    esac
    if ! wait_until 15 mounted_at "$point"; then
        mount_error=$(tail -n 5 "$work/logs/$kind.log" 2>/dev/null)
        return 1
    fi
    card_root=$point
}

# The plain write every card is compared with: the same arguments, a plain file, no eject.
expected=$work/out/expected.bin
if ! "$cli" write --startup-dir "$startup" --card --out "$expected" "${clock[@]}" \
    >"$work/logs/plain.out" 2>&1; then
    fail "a plain card image is written" "$(cat "$work/logs/plain.out")"
fi

# same_on_medium KIND DEVICE WHAT: mounts the card afresh, read-only, and compares record.bin
# with the plain write: what counts is what reached the medium.
same_on_medium() {
    local kind=$1 dev=$2 what=$3 copy
    unmount_all_of "$dev"
    if ! mount_card "$kind" "$dev" ro; then
        fail "$what: the card mounts again to be read" "$mount_error"
        return
    fi
    copy=$work/out/$(basename "$dev").bin
    cp "$card_root/record.bin" "$copy" 2>"$work/logs/copy.err" || : >"$copy"
    unmount_all_of "$dev"
    expect "$what: record.bin on the medium is the plain write, byte for byte" \
        "$(cat "$work/logs/copy.err"; cmp "$copy" "$expected" 2>&1)" cmp -s "$copy" "$expected"
}

# run_cli OUT_PREFIX [--as-user] [--in DIR] ARGS...: ostra-card, bounded, its stdout, stderr and
# status kept in OUT_PREFIX.{out,err,status}. --in runs it with DIR as its working directory,
# with no other program of this script there.
run_cli() {
    local prefix=$1 as=() dir=""
    shift
    if [ "${1:-}" = --as-user ]; then
        as=(setpriv --reuid="$user" --regid="$group" --clear-groups --)
        shift
    fi
    if [ "${1:-}" = --in ]; then
        dir=$2
        shift 2
    fi
    local chdir=()
    [ -n "$dir" ] && chdir=(--chdir="$dir")
    timeout 60 env "${chdir[@]}" "${as[@]}" "$cli" "$@" >"$prefix.out" 2>"$prefix.err"
    echo $? >"$prefix.status"
}

status_of() {
    cat "$1.status"
}

ejected_line() {
    grep -q '^ostra-card: ejected ' "$1.err"
}

# --- ostra-card on each file system -------------------------------------------------------------

echo "== ostra-card writes and ejects a card of each file system"

# kind   label     where ostra-card runs (card: its working directory is the card's root, as
#                  for a user who went there to look, and --out is relative)
cli_cases=(
    "ext4  CLIEXT4   elsewhere"
    "exfat CLIEXFAT  elsewhere"
    "fat32 CLIFAT32  card"
)
for row in "${cli_cases[@]}"; do
    read -r kind label where <<<"$row"
    what="ostra-card, $kind card, run from $where"
    if ! new_card "cli-$kind" 64 "$kind" "$label"; then
        fail "$what: the card is made and udisks sees it" "$(cat "$work/logs/udisksd.log")"
        continue
    fi
    dev=$card
    if ! mount_card "$kind" "$dev" rw; then
        fail "$what: the card mounts" "$mount_error"
        continue
    fi
    mnt=$card_root
    number=$(majmin "$dev")
    expect "$what: the mount table gives the mount the loop device's number $number" \
        "$(grep " $mnt " /proc/self/mountinfo)" [ "$(device_number_at "$mnt")" = "$number" ]

    log=$work/logs/cli-$kind
    if [ "$where" = card ]; then
        run_cli "$log" --in "$mnt" write --startup-dir "$startup" --card --eject \
            --out record.bin "${clock[@]}"
    else
        run_cli "$log" write --startup-dir "$startup" --card --eject --out "$mnt/record.bin" \
            "${clock[@]}"
    fi
    said=$(cat "$log.err")
    expect "$what: exits 0" "status $(status_of "$log"): $said" [ "$(status_of "$log")" = 0 ]
    expect "$what: says the card was ejected" "$said" ejected_line "$log"
    expect "$what: the card is no longer mounted" "$said" not is_mounted "$dev"
    same_on_medium "$kind" "$dev" "$what"
done

# --- An ordinary user -----------------------------------------------------------------------

echo "== an ordinary user ($user) ejects a card root mounted"

# Root mounts the card (as a system automounter would), so udisks asks polkit whether the user
# may unmount someone else's mount: what the rule decides.
user_card=""
user_mnt=$work/mnt/user-card
mkdir -p "$user_mnt"
mount_for_user() {
    unmount_all_of "$user_card"
    timeout 20 mount "$user_card" "$user_mnt" || return 1
    chmod 0777 "$user_mnt"
    rm -f "$user_mnt/record.bin"
}

holder_runs() {
    [ "$(cat "/proc/$1/comm" 2>/dev/null)" = sleep ]
}

# name        rule  holder (sleep: a program of the user keeps a file on the card open)
user_cases=(
    "allowed     on    none"
    "held        on    sleep"
    "refused     off   none"
)
if new_card user 64 ext4 USERCARD; then
    user_card=$card
    for row in "${user_cases[@]}"; do
        read -r name rule holder <<<"$row"
        what="$user, $name (rule $rule)"
        if ! set_rule "$rule"; then
            fail "$what: polkitd starts again with the rule $rule" \
                "$(tail -n 5 "$work/logs/polkitd.log")"
            continue
        fi
        if ! mount_for_user; then
            fail "$what: root mounts the card"
            continue
        fi
        holder_pid=""
        if [ "$holder" = sleep ]; then
            echo "a file the user keeps open" >"$user_mnt/held.txt"
            setpriv --reuid="$user" --regid="$group" --clear-groups -- sleep 600 \
                <"$user_mnt/held.txt" &
            holder_pid=$!
            processes+=("$holder_pid")
            wait_until 10 holder_runs "$holder_pid"
        fi
        log=$work/logs/user-$name
        run_cli "$log" --as-user write --startup-dir "$startup" --card --eject \
            --out "$user_mnt/record.bin" "${clock[@]}"
        said=$(cat "$log.err")
        expect "$what: exits 0, the write went well" "status $(status_of "$log"): $said" \
            [ "$(status_of "$log")" = 0 ]
        case $name in
            allowed)
                expect "$what: says the card was ejected" "$said" ejected_line "$log"
                expect "$what: the card is no longer mounted" "$said" not is_mounted "$user_card"
                ;;
            held)
                expect "$what: the busy message names the program that holds the card" "$said" \
                    grep -qw sleep "$log.err"
                expect "$what: the busy message gives that program's PID $holder_pid" "$said" \
                    grep -qw "$holder_pid" "$log.err"
                expect "$what: does not claim the card was ejected" "$said" not ejected_line "$log"
                expect "$what: the card stays mounted" "$said" is_mounted "$user_card"
                stop_pid "$holder_pid"
                rm -f "$user_mnt/held.txt"
                run_cli "$log-again" --as-user write --startup-dir "$startup" --card --eject \
                    --out "$user_mnt/record.bin" "${clock[@]}"
                said=$(cat "$log-again.err")
                expect "$what: once that program ended, the card is ejected" "$said" \
                    ejected_line "$log-again"
                expect "$what: once that program ended, the card is no longer mounted" "$said" \
                    not is_mounted "$user_card"
                ;;
            refused)
                expect "$what: says the user may not unmount the card" "$said" \
                    grep -qiE 'not authori[sz]ed|may not' "$log.err"
                expect "$what: does not claim the card was ejected" "$said" not ejected_line "$log"
                expect "$what: the card stays mounted" "$said" is_mounted "$user_card"
                ;;
        esac
        same_on_medium ext4 "$user_card" "$what"
    done
    set_rule off
else
    fail "the ordinary user's card is made and udisks sees it"
fi

# --- The window -----------------------------------------------------------------------------

echo "== the window lists real cards, writes one and ejects it"

# The window offers only removable cards (sysfs removable=1, or on USB or MMC); loop devices say
# 0. It runs in a mount namespace of its own where a file holding 1 is bound over each card's
# removable flag. Mounts made later reach it because the folder they are made in is shared.
window_missing=""
for tool in xvfb-run dbus-run-session unshare nsenter /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null; then
        window_missing="no $tool"
    fi
done
if [ -z "$window_missing" ] && ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    window_missing="no pyatspi for /usr/bin/python3"
fi
if [ -z "$window_missing" ] && [ ! -x "$window_app" ]; then
    window_missing="no $window_app: build the project first"
fi

window_part() {
    local media=$work/media flag=$work/removable holder first second dev
    mkdir -p "$media"
    mount --bind "$media" "$media" || return 1
    shared_media=$media
    mount --make-shared "$media" || return 1
    echo 1 >"$flag"

    unshare -m --propagation slave sleep 600 &
    holder=$!
    processes+=("$holder")
    in_own_namespace() {
        [ "$(readlink "/proc/$1/ns/mnt")" != "$(readlink /proc/$$/ns/mnt)" ]
    }
    if ! wait_until 10 in_own_namespace "$holder"; then
        fail "the window's mount namespace is made"
        return 0
    fi
    # Each card's flag is bound before the card is mounted, so the window never sees it as fixed.
    removable_card() {
        local flagfile
        flagfile=$(readlink -f "/sys/class/block/$(basename "$1")")/removable
        nsenter -t "$holder" -m mount --bind "$flag" "$flagfile" &&
            [ "$(nsenter -t "$holder" -m cat "$flagfile")" = 1 ]
    }
    if ! new_card window-first 64 ext4 WINCARD1 || ! removable_card "$card"; then
        fail "the window's first card is made and says removable in its namespace"
        return 0
    fi
    first=$card
    if ! new_card window-second 32 ext4 WINCARD2 || ! removable_card "$card"; then
        fail "the window's second card is made and says removable in its namespace"
        return 0
    fi
    second=$card
    mkdir -p "$media/first" "$media/second"
    if ! timeout 20 mount "$first" "$media/first"; then
        fail "the window's first card mounts"
        return 0
    fi

    # The helper runs here, outside the namespace: it mounts the second card while the window is
    # open and unmounts the first at the end, as a user putting cards in and out.
    # shellcheck disable=SC2016 # expanded by the inner shell
    timeout 180 xvfb-run -a dbus-run-session -- bash -c '
        export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
        /usr/libexec/at-spi-bus-launcher --launch-immediately &
        sleep 1
        nsenter -t "$1" -m --wd="$2" -- "$3" "$2" &
        app=$!
        /usr/bin/python3 "$4" --startup-dir "$2" \
            --first WINCARD1 "64.0 MB" "$5/first/" \
            --second WINCARD2 "32.0 MB" "$5/second/" "$6"
        status=$?
        kill $app 2>/dev/null
        wait $app
        exit $status
    ' window "$holder" "$startup" "$window_app" "$window_helper" "$media" "$second" \
        >"$work/logs/window.out" 2>"$work/logs/window.err" &
    local session=$!
    processes+=("$session")
    wait "$session"
    local status=$?
    # The helper's own findings count with the rest.
    while IFS= read -r line; do
        case $line in
            "ok: "*) pass "window: ${line#ok: }" ;;
            "FAIL: "*) fail "window: ${line#FAIL: }" ;;
            *) echo "      $line" ;;
        esac
    done <"$work/logs/window.out"
    if [ "$status" -ne 0 ]; then
        fail "window: the session ends well (status $status)" "$(tail -n 20 "$work/logs/window.err")"
    fi

    what="window, ext4 card"
    expect "$what: the card is no longer mounted after the write" "" not is_mounted "$second"
    # The window writes its own clock: ostra-card writes that clock, the correction and the
    # synchronisation the window wrote, and the two images must then be the same.
    unmount_all_of "$second"
    if ! mount_card ext4 "$second" ro; then
        fail "$what: the card mounts again to be read" "$mount_error"
        return 0
    fi
    local written=$work/out/window.bin
    cp "$card_root/record.bin" "$written" 2>/dev/null || : >"$written"
    unmount_all_of "$second"
    local args
    args=$(/usr/bin/python3 - "$written" "$cli" <<'EOF'
import json, subprocess, sys
report = json.loads(subprocess.run([sys.argv[2], "inspect", sys.argv[1], "--json"],
                                   capture_output=True, text=True, timeout=30).stdout)
s = report["settings"]
args = ["--date", "20%02d-%02d-%02d" % (s["yearInCentury"], s["month"], s["day"]),
        "--time", s["clock"], "--correction", str(s["correction"])]
if s["synchronizeTime"]:
    args.append("--sync")
print(" ".join(args))
EOF
    )
    inspect_good() {
        "$cli" inspect "$1" >/dev/null 2>&1
    }
    expect "$what: ostra-card inspect finds the image good" \
        "$("$cli" inspect "$written" 2>&1 | tail -n 5)" inspect_good "$written"
    if [ -z "$args" ]; then
        fail "$what: the settings sector gives the clock the window wrote"
        return 0
    fi
    local same=$work/out/window-expected.bin
    # shellcheck disable=SC2086 # the arguments are words
    "$cli" write --startup-dir "$startup" --card --out "$same" $args >/dev/null 2>&1
    # The window stores its page into the shown profile (slot 0, sector 1) before it writes,
    # in the page's own ranges (a slider cannot show every word a def.bin may hold), so that
    # sector is the page's; every other byte must be ostra-card's.
    same_but_the_page() {
        /usr/bin/python3 - "$1" "$2" <<'EOF2'
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
mask = lambda x: x[:512] + x[1024:]
sys.exit(0 if len(a) == len(b) and mask(a) == mask(b) else 1)
EOF2
    }
    expect "$what: record.bin on the medium is ostra-card's plain write of the same clock" \
        "$(cmp "$written" "$same" 2>&1) (ostra-card write $args); ostra-card inspect, window < > ostra-card:
$(diff <("$cli" inspect "$written" 2>&1 | tail -n +2) <("$cli" inspect "$same" 2>&1 | tail -n +2) |
            grep '^[<>]')" \
        same_but_the_page "$written" "$same"
}

if [ -n "$window_missing" ]; then
    if [ "${CI:-}" = true ]; then
        fail "the window part cannot run: $window_missing"
    else
        echo "skipped the window part: $window_missing"
    fi
else
    window_part || fail "the window's shared mount folder is made"
fi

summary
[ "$failed" -eq 0 ]
