# shellcheck shell=bash
# Sourced by the scripts that write cards on this machine's own disk stack (real_card_stack.sh,
# real_card_provision.sh): their findings, the daemons (a private system bus, udevd, polkitd,
# udisksd), loop-device cards of each file system, and a mount namespace in which loop cards
# say they are removable. The sourcing script has set $root (the repository, also the working
# directory) and $cli; the exit trap set here ends everything started through this file.
#
# Outside CI a machine that cannot do it is skipped; with CI=true that is a failure.

stack_name=$(basename "$0" .sh)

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
    echo "$stack_name: skipped: $1"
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

# --- What the sourcing script starts, so that the exit trap ends exactly that ------------------

work=""
processes=()  # programs under test, a user's program holding a card, the mount namespace
fuse_daemons=()
fake_cards=() # counterfeit cards' FUSE daemons, each "PID MOUNTPOINT": loop devices stand on them
daemons=()    # started in this order, stopped in reverse: dbus-daemon, udevd, polkitd, udisksd
loops=()      # /dev/loopN attached here
rule_file=""  # a polkit rule, while it is installed
udev_rule=""  # a udev rule of this script's, while it is installed
shared_folders=()  # folders bound onto themselves and made shared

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
    # Partitions added by hand (partx) outlive the loop device's detach: the kernel drops only
    # those it found itself. Left there, the next user of the device number would find them.
    for dev in "${loops[@]}"; do
        partx -d "$dev" 2>/dev/null
        losetup -d "$dev" 2>/dev/null
    done
    # A counterfeit card's daemon ends only now that no loop device reads its file. Unmounting
    # is lazy: a loop device still held by someone lets go of the file when that one closes it.
    local fake point
    for fake in "${fake_cards[@]}"; do
        read -r pid point <<<"$fake"
        stop_pid "$pid"
        if mounted_at "$point"; then
            umount -l "$point" 2>/dev/null
        fi
    done
    for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
        stop_pid "${daemons[$i]}"
    done
    if [ -n "$rule_file" ]; then
        rm -f "$rule_file"
    fi
    if [ -n "$udev_rule" ]; then
        rm -f "$udev_rule"
        rmdir /run/udev/rules.d 2>/dev/null
        udevadm control --reload 2>/dev/null
    fi
    for ((i = ${#shared_folders[@]} - 1; i >= 0; i--)); do
        timeout 20 umount "${shared_folders[$i]}" 2>/dev/null ||
            timeout 20 umount -l "${shared_folders[$i]}"
    done
    if [ -n "$work" ]; then
        rm -rf "$work"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- What the machine must have -----------------------------------------------------------------

udevd_bin=""

# disk_stack_check [PACKAGE...]: skips (or, in CI, fails) on a machine that cannot run the disk
# stack; the packages are installed along with the stack's own when missing.
disk_stack_check() {
    if [ "$(id -u)" -ne 0 ]; then
        cannot "not root: loop devices, mounts and the disk service need it"
    fi
    if [ ! -e /dev/loop-control ]; then
        cannot "no /dev/loop-control: this machine has no loop devices"
    fi

    # shellcheck source=scripts/deps.sh
    source scripts/deps.sh
    # Without systemd the packages' services cannot start; the packages install all the same.
    ostra_ensure_packages "${OSTRA_DISK_STACK_PACKAGES[@]}" "$@" ||
        echo "$stack_name: the package installation reported errors; going on with what is there"

    local candidate tool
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
    for tool in dbus-daemon busctl udevadm udisksctl losetup mkfs.ext4 mkfs.exfat mkfs.vfat \
        fusefat mount.exfat-fuse setpriv unshare nsenter; do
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
    # shellcheck disable=SC2154 # set by the sourcing script
    if [ ! -x "$cli" ]; then
        cannot "no $cli: build the project first"
    fi
}

# --- The disk stack -------------------------------------------------------------------------

bus_answers() {
    timeout 5 busctl --system status org.freedesktop.DBus >/dev/null 2>&1
}

udevd_answers() {
    timeout 5 udevadm control --ping >/dev/null 2>&1
}

name_on_bus() {
    timeout 5 busctl --system status "$1" >/dev/null 2>&1
}

name_gone() {
    ! name_on_bus "$1"
}

# polkitd reads its rules when it starts; restarting it is how a rule comes and goes. With
# $polkit_rules set (a folder), that folder is bound over /etc/polkit-1/rules.d in a mount
# namespace of polkitd's own: a rule there is given to this script's polkitd only, and the
# machine's rules stay untouched.
polkitd_pid=""
polkit_rules=""
start_polkitd() {
    if [ -n "$polkit_rules" ]; then
        # shellcheck disable=SC2016 # expanded by the inner shell
        unshare -m --propagation private sh -c \
            'mount --bind "$1" /etc/polkit-1/rules.d && exec /usr/lib/polkit-1/polkitd --no-debug' \
            polkitd "$polkit_rules" >>"$work/logs/polkitd.log" 2>&1 &
    else
        /usr/lib/polkit-1/polkitd --no-debug >>"$work/logs/polkitd.log" 2>&1 &
    fi
    polkitd_pid=$!
    daemons+=("$polkitd_pid")
    wait_until 15 name_on_bus org.freedesktop.PolicyKit1
}
stop_polkitd() {
    stop_pid "$polkitd_pid"
    wait_until 10 name_gone org.freedesktop.PolicyKit1
}

# disk_stack_start: the work folder ($work, with mnt, look, logs and out) and the daemons. With
# own_polkit_rules=yes set by the sourcing script, polkitd's rules are a folder of its own
# ($polkit_rules).
own_polkit_rules=no
disk_stack_start() {
    work=$(mktemp -d "/tmp/ostra-$stack_name.XXXXXX")
    # An ordinary user reaches the bus, the start-up folder and its card through here.
    chmod 0755 "$work"
    mkdir -p "$work/mnt" "$work/look" "$work/logs" "$work/out"
    if [ "$own_polkit_rules" = yes ]; then
        private_polkit_rules
    fi

    echo "== the disk stack: a private system bus, udev, polkit and udisks"

    # The machine's own bus stays untouched. This copy of its configuration listens in the work
    # folder, runs as root, and starts no services by itself: a service that is not running here
    # must fail at once rather than be started from the machine's own service files.
    local bus_socket=$work/system_bus_socket
    sed -e '/<user>/d' -e '/<pidfile>/d' -e '/<syslog\/>/d' \
        -e '/<standard_system_servicedirs\/>/d' -e '/<servicehelper>/d' \
        -e "s|<listen>.*</listen>|<listen>unix:path=$bus_socket</listen>|" \
        -e 's|<includedir>\([^/][^<]*\)</includedir>|<includedir>/usr/share/dbus-1/\1</includedir>|' \
        /usr/share/dbus-1/system.conf >"$work/system.conf"
    dbus-daemon --config-file="$work/system.conf" --nofork --nopidfile \
        >"$work/logs/dbus.log" 2>&1 &
    daemons+=($!)
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$bus_socket

    if ! wait_until 15 bus_answers; then
        cannot "the private system bus did not start: $(cat "$work/logs/dbus.log")"
    fi

    # udisks ignores a block device udev has not processed. A udevd of this script's own starts
    # with an empty database, so it is given every block device there already is.
    if timeout 5 udevadm control --ping >/dev/null 2>&1; then
        echo "using the udevd that runs on this machine"
    else
        "$udevd_bin" >"$work/logs/udevd.log" 2>&1 &
        daemons+=($!)
        if ! wait_until 15 udevd_answers; then
            cannot "udevd did not start: $(cat "$work/logs/udevd.log")"
        fi
        udevadm trigger --subsystem-match=block --action=add
        udevadm settle --timeout=30
    fi

    if ! start_polkitd; then
        cannot "polkitd did not take its name on the bus: $(cat "$work/logs/polkitd.log")"
    fi
    /usr/libexec/udisks2/udisksd >"$work/logs/udisksd.log" 2>&1 &
    daemons+=($!)
    if ! wait_until 30 name_on_bus org.freedesktop.UDisks2; then
        cannot "udisksd did not take its name on the bus: $(cat "$work/logs/udisksd.log")"
    fi
}

# private_polkit_rules: $polkit_rules, a folder holding the machine's own rules, for this
# script's polkitd alone.
private_polkit_rules() {
    polkit_rules=$work/polkit-rules
    mkdir -p "$polkit_rules"
    cp -a /etc/polkit-1/rules.d/. "$polkit_rules"/ 2>/dev/null
    chmod 0755 "$polkit_rules"
}

# cards_not_system FOLDER: loop devices whose image file lies in FOLDER are, to udisks, no disks
# of the system's (HintSystem false), as a card in a USB reader is: the udev property
# UDISKS_SYSTEM says so, set by a runtime rule that lives as long as this script.
cards_not_system() {
    mkdir -p /run/udev/rules.d
    udev_rule=/run/udev/rules.d/49-ostra-$stack_name-$$.rules
    cat >"$udev_rule" <<EOF || return 1
# Installed by tests/system/$stack_name.sh while it runs, removed when it ends.
SUBSYSTEM=="block", ATTRS{loop/backing_file}=="$1/*", ENV{UDISKS_SYSTEM}="0"
EOF
    udevadm control --reload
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
    attach_loop "$image" || return 1
    udevadm settle --timeout=30
    wait_until 20 udisks_knows "$card" "$type"
}

# attach_loop IMAGE [LOSETUP_OPTION...]: IMAGE on a free loop device, in $card. A run that was
# killed before its end may have left partitions added by hand on that device number; they are
# dropped first, or the disk service would take the new card for a partitioned one.
attach_loop() {
    local image=$1
    shift
    card=$(losetup -f --show "$@" "$image") || return 1
    loops+=("$card")
    if compgen -G "/sys/class/block/$(basename "$card")/$(basename "$card")p*" >/dev/null; then
        partx -d "$card" 2>/dev/null
    fi
}

mounted_at() {
    [ -n "$(device_number_at "$1")" ]
}

# new_fake_card NAME MODE REAL ANNOUNCE [FAKE OPTION...]: the counterfeit card's file, served
# by $fake (tests/system/counterfeit_card.c, built by the caller) in FUSE at $cards/NAME, its
# backing in $work/backing, and a loop device over it, in $card. The loop device
# reads the file as it is (no direct I/O of its own): the fake's file is uncached already.
new_fake_card() {
    local name=$1 point=$cards/$1
    card=""
    mkdir -p "$point"
    "$fake" --mode "$2" --real "$3" --announce "$4" --backing "$work/backing/$name.img" \
        "${@:5}" "$point" -f >"$work/logs/fake-$name.log" 2>&1 &
    fake_cards+=("$! $point")
    wait_until 10 mounted_at "$point" || return 1
    [ "$(stat -c %s "$point/card")" = "$4" ] || return 1
    attach_loop "$point/card" --direct-io=off || return 1
    udevadm settle --timeout=30
    wait_until 20 udisks_has "$card"
}

# mount_card KIND DEVICE rw|ro: mounts as a user's desktop or reader would, in $card_root;
# on failure $mount_error says why.
# The ext4 card goes through udisks; this kernel has no exFAT or FAT driver, so those cards are
# FUSE mounts on the block device itself (fuseblk), which the mount table lists with the
# loop device's number, as it does a kernel mount. Read-only mounts, made to look at what
# reached the medium, go where no program under test sees them.
card_root=""
mount_error=""
mount_card() {
    start_mount "$@" && finish_mount "$@"
}

# start_mount and finish_mount KIND DEVICE MODE: mount_card in two halves, so that several
# cards can arrive at the same moment: every start first, then every finish.
declare -A mount_job=()  # DEVICE: the PID of its udisksctl, or of a FUSE card's daemon
# ",allow_other" for FUSE mounts an ordinary user is to write to as well, as a desktop mounts a
# card for its user; empty, only root reaches them.
fuse_for_all=""
start_mount() {
    local kind=$1 dev=$2 mode=$3 point
    point=$(mount_point_for "$@")
    [ "$kind/$mode" = ext4/rw ] || mkdir -p "$point"
    mount_job[$dev]=""
    case $kind/$mode in
        ext4/rw)
            timeout 30 udisksctl mount --no-user-interaction -b "$dev" \
                >"$work/logs/udisksctl-$(basename "$dev").out" 2>&1 &
            ;;
        ext4/ro)
            timeout 20 mount -o ro "$dev" "$point" >"$work/logs/mount.err" 2>&1
            return 0
            ;;
        exfat/*)
            # In the foreground (-d), so this shell knows the daemon's PID.
            mount.exfat-fuse -d -o "$mode$fuse_for_all" "$dev" "$point" \
                >>"$work/logs/exfat.log" 2>&1 &
            fuse_daemons+=($!)
            ;;
        fat32/*)
            local option=$mode
            [ "$mode" = rw ] && option=rw+
            fusefat -f -o "$option$fuse_for_all,blkdev,fsname=$dev" "$dev" "$point" \
                >>"$work/logs/fat32.log" 2>&1 &
            fuse_daemons+=($!)
            ;;
    esac
    mount_job[$dev]=$!
}

mount_point_for() {
    local kind=$1 dev=$2 mode=$3
    if [ "$mode" = ro ]; then
        echo "$work/look/$(basename "$dev")-$kind"
    else
        echo "$work/mnt/$(basename "$dev")-$kind"
    fi
}

mounted_or_ended() {
    mounted_at "$1" || not_alive "$2"
}

finish_mount() {
    local kind=$1 dev=$2 mode=$3 point job=${mount_job[$2]:-}
    point=$(mount_point_for "$@")
    card_root=""
    case $kind/$mode in
        ext4/rw)
            wait "$job"
            mount_error=$(cat "$work/logs/udisksctl-$(basename "$dev").out")
            card_root=$(sed -n 's/^Mounted .* at \(.*\)$/\1/p' <<<"$mount_error" | sed 's/\.$//')
            [ -n "$card_root" ]
            return
            ;;
        ext4/ro)
            mount_error=$(cat "$work/logs/mount.err")
            mounted_at "$point" || return 1
            ;;
        *)
            # A program that takes each card as it comes may be done with it, and have it
            # unmounted, before this shell sees the mount: the daemon then ended well.
            wait_until 15 mounted_or_ended "$point" "$job"
            if ! mounted_at "$point" && { alive "$job" || ! wait "$job"; }; then
                mount_error=$(tail -n 5 "$work/logs/$kind.log" 2>/dev/null)
                return 1
            fi
            ;;
    esac
    card_root=$point
}

# --- A mount namespace where loop cards are removable -----------------------------------------

# Programs list only removable cards (sysfs removable=1, or on USB or MMC); loop devices say 0.
# They run in a mount namespace of their own where a file holding 1 is bound over each card's
# removable flag. Mounts made later reach it because the folders they are made in are shared.
namespace_holder=""

in_own_namespace() {
    [ "$(readlink "/proc/$1/ns/mnt")" != "$(readlink /proc/$$/ns/mnt)" ]
}

# start_card_namespace FOLDER...: the FOLDERs (where cards will be mounted) made shared, and
# the namespace, held by a sleeping process whose PID is $namespace_holder.
start_card_namespace() {
    local folder
    for folder in "$@"; do
        mkdir -p "$folder"
        mount --bind "$folder" "$folder" || return 1
        shared_folders+=("$folder")
        mount --make-shared "$folder" || return 1
    done
    echo 1 >"$work/removable"
    unshare -m --propagation slave sleep 600 &
    namespace_holder=$!
    processes+=("$namespace_holder")
    wait_until 10 in_own_namespace "$namespace_holder"
}

# removable_card DEVICE: the card says removable inside the namespace. Called before the card
# is mounted, so that a program there never sees it as fixed.
removable_card() {
    local flagfile
    flagfile=$(readlink -f "/sys/class/block/$(basename "$1")")/removable
    nsenter -t "$namespace_holder" -m mount --bind "$work/removable" "$flagfile" &&
        [ "$(nsenter -t "$namespace_holder" -m cat "$flagfile")" = 1 ]
}

# --- The program on the cards, as root and as an ordinary user -------------------------------

# udisks_rule on|off: the ordinary user ($user, set by the sourcing script) is given the disk
# service as a desktop's active session has it, by a rule for this script's polkitd alone
# (own_polkit_rules=yes).
# shellcheck disable=SC2154 # $user is set by the sourcing script
udisks_rule() {
    local want=$1 file=$polkit_rules/49-ostra-$stack_name.rules
    if [ "$want" = on ] && [ ! -f "$file" ]; then
        stop_polkitd
        cat >"$file" <<RULE || return 1
// Given by tests/system/$stack_name.sh to its own polkitd only.
polkit.addRule(function(action, subject) {
    if (action.id.indexOf("org.freedesktop.udisks2.") === 0 && subject.user === "$user") {
        return polkit.Result.YES;
    }
});
RULE
        chmod 0644 "$file"
        start_polkitd
    elif [ "$want" = off ] && [ -f "$file" ]; then
        stop_polkitd
        rm -f "$file"
        start_polkitd
    fi
}

# card_cli OUT_PREFIX root|user ARGS...: ostra-card ARGS inside the program's namespace, where
# the loop cards are removable, bounded by $cli_seconds; its stdout, stderr, status and the
# seconds it took in OUT_PREFIX.{out,err,status,seconds}. As user, it is $user of $group.
cli_seconds=300
# shellcheck disable=SC2154 # $user and $group are set by the sourcing script
card_cli() {
    local prefix=$1 as=() began ended
    shift
    if [ "$1" = user ]; then
        as=(setpriv --reuid="$user" --regid="$group" --clear-groups --)
    fi
    shift
    began=${EPOCHREALTIME/./}
    timeout "$cli_seconds" nsenter -t "$namespace_holder" -m -- "${as[@]}" "$cli" "$@" \
        >"$prefix.out" 2>"$prefix.err" </dev/null
    echo $? >"$prefix.status"
    ended=${EPOCHREALTIME/./}
    printf '%d.%02d\n' $(((ended - began) / 1000000)) $(((ended - began) / 10000 % 100)) \
        >"$prefix.seconds"
}

status_of() {
    cat "$1.status"
}

seconds_of() {
    cat "$1.seconds"
}

digest_of() {
    sha256sum "$1" | cut -d' ' -f1
}

# kernel_reads_tables DEVICE OLD_DISK_ID: a desktop's kernel reads the new partition table when
# the disk service asks it to (Rescan); this one reads none, so this stands in for it: once the
# card holds a table other than the one it had (its disk id changed), the kernel is given its
# partitions.
kernel_reads_tables() {
    local dev=$1 old=$2 id deadline=$((SECONDS + 120))
    while [ "$SECONDS" -lt "$deadline" ]; do
        id=$(blkid -p -s PTUUID -o value "$dev" 2>/dev/null)
        if [ -n "$id" ] && [ "$id" != "$old" ]; then
            partx -d "$dev" 2>/dev/null
            partx -a "$dev" && return 0
        fi
        sleep 0.2
    done
    return 1
}

udisks_has() {
    timeout 5 busctl --system get-property org.freedesktop.UDisks2 \
        "/org/freedesktop/UDisks2/block_devices/$(basename "$1")" \
        org.freedesktop.UDisks2.Block Size >/dev/null 2>&1
}

# new_blank_card NAME SIZE [FOLDER]: a sparse image of SIZE (truncate's units) on a loop device,
# in $card, once udisks knows it. FOLDER defaults to $cards, the sourcing script's folder of
# card images.
new_blank_card() {
    # shellcheck disable=SC2154 # set by the sourcing script
    local image=${3:-$cards}/$1.img
    card=""
    truncate -s "$2" "$image" || return 1
    attach_loop "$image" || return 1
    udevadm settle --timeout=30
    wait_until 20 udisks_has "$card"
}

# refused WHAT IMAGE WHO SAID ARGS...: ostra-card ARGS, run as WHO, is refused with status 1,
# says SAID, and the bytes of IMAGE (the card's) stay as they were.
refused() {
    local what=$1 image=$2 who=$3 said=$4 before log
    shift 4
    before=$(digest_of "$image")
    log=$work/logs/refused-${what// /-}
    card_cli "$log" "$who" "$@"
    expect "$what: exits 1" "status $(status_of "$log"): $(cat "$log.err")" \
        [ "$(status_of "$log")" = 1 ]
    expect "$what: says why ($said)" "$(cat "$log.err")" grep -q "$said" "$log.err"
    expect "$what: nothing on it changed" "" [ "$(digest_of "$image")" = "$before" ]
}

# refusal_card NAME [FOLDER]: a 64 MiB card holding FAT32, as a user's card would, in $card.
refusal_card() {
    new_blank_card "$1" 64M "${2:-}" && mkfs.vfat -F 32 -n KEEP "$card" >/dev/null &&
        udevadm settle --timeout=30 && wait_until 20 udisks_knows "$card" vfat
}
