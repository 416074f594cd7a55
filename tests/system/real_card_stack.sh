#!/usr/bin/env bash
# Writes cards with ostra-card and with the window, and ejects them through this machine's own
# disk stack: udevd, polkitd and udisksd on a private system bus, and cards that are loop
# devices holding ext4 (mounted by udisks), exFAT (exfat-fuse) and FAT32 (fusefat). The fake
# disk service of eject_test.py says what the program asks for; only the real one says whether
# the card really comes free: whether the program still holds it, what polkit lets an ordinary
# user do, and what udisks answers when another program uses the card. The stack and its cards
# come from disk_stack.sh, which real_card_provision.sh shares.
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

# shellcheck source=tests/system/disk_stack.sh
source tests/system/disk_stack.sh

disk_stack_check xvfb xauth dbus-x11 at-spi2-core python3-pyatspi gir1.2-atspi-2.0
if ! id "$user" >/dev/null 2>&1 || ! getent group "$group" >/dev/null; then
    cannot "no user $user or group $group to play the ordinary user"
fi
disk_stack_start
startup=$work/startup
cp -r demo "$startup"
chmod -R a+rX "$startup"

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

window_missing=""
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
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
    local media=$work/media holder first second dev
    start_card_namespace "$media" || return 1
    holder=$namespace_holder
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
    # -noreset: the bus launcher comes and goes first; a resetting server refuses the window.
    # shellcheck disable=SC2016 # expanded by the inner shell
    timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" dbus-run-session -- bash -c '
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
    window_part || fail "the window's shared mount folder and its mount namespace are made"
fi

summary
[ "$failed" -eq 0 ]
