# shellcheck shell=bash
# The driver "window" of real_card_provision.sh: its run_* functions reach OstraManager's dialog
# "Write every card put in" through the accessibility bus, with real_card_provision_window.py.
# The window runs in the cards' mount namespace under Xvfb and openbox, with a session bus and
# the accessibility bus of its own, all started here once and ended by the exit trap.
#
# What the run says of a card is what its row shows: every state of every row, as it changes,
# goes to the run's transcript ($run_out), one line each: row, card, size, mounted at, state,
# separated by tabs.
#
# OSTRA_CARD_RUN_PICTURE=FILE: a PNG of the dialog while two cards are being written is saved
# there. docs/many-cards.png is made so:
#   OSTRA_CARD_RUN_PICTURE=docs/many-cards.png bash tests/system/real_card_provision.sh window

# shellcheck disable=SC2034,SC2154 # its variables are real_card_provision.sh's, both ways
window_app=$bin/OstraManager
window_helper=$root/tests/system/real_card_provision_window.py
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
driver_packages=("${OSTRA_ACCESSIBILITY_PACKAGES[@]}" openbox xdotool x11-utils)
picture=${OSTRA_CARD_RUN_PICTURE:-}
if [ -n "$picture" ]; then
    driver_packages+=(imagemagick)
    picture=$(realpath -m "$picture")
fi

# The words the shared steps check in the last state of a card's row.
said=(
    [written]="done, ejected"
    [skipping]="already written"
    [skipped]="already written, ejected"
)
interrupt_name=Stop
summary_form="%s. The log is"
# The window first stores its page into the profile it shows (slot 0, sector 1), in the page's
# own ranges, so that sector is the page's (as in real_card_stack.sh).
page_sector=1

window_check() {
    local tool
    for tool in Xvfb dbus-daemon /usr/libexec/at-spi-bus-launcher openbox xdotool xprop; do
        if ! command -v "$tool" >/dev/null; then
            cannot "no $tool"
        fi
    done
    if [ -n "$picture" ] && ! command -v import >/dev/null; then
        cannot "no import (ImageMagick) for the picture"
    fi
    if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
        cannot "no pyatspi for /usr/bin/python3"
    fi
    if [ ! -x "$window_app" ]; then
        cannot "no $window_app: build the project first"
    fi
}

window_env=()

# The trap stops processes in their order: the window first, its buses and Xvfb after it.
window_started() {
    processes=("$1" "${processes[@]}")
}

# session_bus_answers ADDRESS NAME: NAME is on the session bus.
session_bus_answers() {
    timeout 5 busctl --address="$1" status "$2" >/dev/null 2>&1
}

window_manager_runs() {
    env "${window_env[@]}" timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
        grep -q 'window id'
}

# session_up WHAT LOG COMMAND...: waits (bounded) until COMMAND succeeds; if it does not, says
# that WHAT did not start, with the end of its LOG.
session_up() {
    local what=$1 log=$2
    shift 2
    wait_until 15 "$@" && return
    echo "$what did not start: $(tail -n 5 "$log")"
    return 1
}

window_session=""
window_session_start() {
    local display=$work/display session=unix:path=$work/session_bus_socket logs=$work/logs
    [ -z "$window_session" ] || return
    window_session=failed
    mkdir -p "$work/home" "$work/run"
    chmod 0700 "$work/run"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display" >"$logs/xvfb.log" 2>&1 &
    window_started $!
    session_up Xvfb "$logs/xvfb.log" test -s "$display" || return
    window_env=(DISPLAY=":$(head -n 1 "$display")" DBUS_SESSION_BUS_ADDRESS="$session"
        HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 LC_ALL=C.UTF-8
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1)
    env "${window_env[@]}" dbus-daemon --session --address="$session" --nofork --nopidfile \
        >"$logs/session-bus.log" 2>&1 &
    window_started $!
    session_up "the session bus" "$logs/session-bus.log" \
        session_bus_answers "$session" org.freedesktop.DBus || return
    env "${window_env[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately \
        >"$logs/at-spi.log" 2>&1 &
    window_started $!
    session_up "the accessibility bus" "$logs/at-spi.log" \
        session_bus_answers "$session" org.a11y.Bus || return
    # Without a window manager focus does not come back to the window after a dialog. Once it
    # runs it manages the window from the window's start.
    env "${window_env[@]}" openbox --sm-disable >"$logs/openbox.log" 2>&1 &
    window_started $!
    session_up openbox "$logs/openbox.log" window_manager_runs || return
    # From the start-up folder, as real_card_stack.sh starts it.
    nsenter -t "$namespace_holder" -m --wd="$startup" -- env "${window_env[@]}" \
        "$window_app" "$startup" >"$logs/window.log" 2>&1 &
    window_started $!
    window_session=started
}

# window_step STEP ARG...: one step of the helper, bounded; its checks count with the rest, and
# what it printed besides is in $step_out.
step_out=""
window_step() {
    local out=$work/logs/step.out status line
    timeout 90 env "${window_env[@]}" /usr/bin/python3 "$window_helper" "$@" \
        >"$out" 2>>"$run_err"
    status=$?
    step_out=""
    while IFS= read -r line; do
        case $line in
            "ok: "*) pass "window, run $run_count: ${line#ok: }" ;;
            "FAIL: "*) fail "window, run $run_count: ${line#FAIL: }" ;;
            *) step_out+=$line$'\n' ;;
        esac
    done <"$out"
    return $status
}

window_watcher=""
window_opened=""

window_start() {
    local count=$1
    shift
    run_begin rows
    window_opened=""
    window_session_start >>"$run_err" 2>&1
    if [ "$window_session" != started ]; then
        echo "the window's session did not start" >>"$run_err"
        return
    fi
    window_step open --startup-dir "$startup" --count "$count" --log "$log" "$@" || return
    window_opened=yes
    env "${window_env[@]}" /usr/bin/python3 "$window_helper" watch "$run_out" 2>>"$run_err" &
    window_watcher=$!
    window_started "$window_watcher"
}

# The transcript is there once the watcher has the dialog.
window_ready() {
    [ -n "$window_opened" ] && wait_until 20 test -e "$run_out"
}

# window_said_count LABEL WHAT: how many of the card's rows showed a state of WHAT (a row is
# a turn).
window_said_count() {
    local pattern
    case $2 in
        writing) pattern='^(writing|verifying)' ;;
        written) pattern='^done, ' ;;
        skipping) pattern='^already written, ' ;;
        skipped) pattern='^already written, (ejected|not ejected: )' ;;
        failed) pattern='^failed: ' ;;
    esac
    [ -e "$run_out" ] || {
        echo 0
        return
    }
    awk -F '\t' -v l="$1" -v p="$pattern" \
        '$2 == l && $5 ~ p && !($1 in rows) { rows[$1]; n++ } END { print n + 0 }' "$run_out"
}

# A row's line as the command line says it: "LABEL · SIZE · MOUNT POINT: STATE".
window_as_said() {
    awk -F '\t' '{ print $2 " · " $3 " · " $4 ": " $5 }'
}

window_line() {
    [ -e "$run_out" ] || return 0
    awk -F '\t' -v l="$1" '$2 == l' "$run_out" | tail -n 1 | window_as_said
}

# window_first_line LABEL PATTERN: the transcript's first line where a row of the card shows a
# state matching PATTERN; 999999 if none does.
window_first_line() {
    local n
    n=$(awk -F '\t' -v l="$1" -v p="$2" '$2 == l && $5 ~ p { print NR; exit }' "$run_out")
    echo "${n:-999999}"
}

window_together() {
    local label first_end=999999 end
    for label in "$@"; do
        end=$(window_first_line "$label" '^done, ')
        [ "$end" -lt "$first_end" ] && first_end=$end
    done
    for label in "$@"; do
        [ "$(window_first_line "$label" '^(writing|verifying) [0-9]+%')" -lt "$first_end" ] ||
            return 1
    done
}

window_interrupt() {
    window_step stop
}

window_end() {
    if [ -z "$window_opened" ]; then
        run_status="none: the run did not start"
        return 1
    fi
    if window_step end "$1"; then
        run_status=message
        run_summary=$(sed -n 's/^message: //p' <<<"$step_out")
    else
        run_status="none: no message within $1 s"
    fi
    # Its last look at the rows, then the watcher ends.
    stop_pid "$window_watcher"
    [ "$run_status" = message ]
}

window_transcript() {
    [ -e "$run_out" ] && window_as_said <"$run_out"
    cat "$run_err"
}

window_ended() {
    [ "$run_status" = message ]
}

window_ending() {
    echo "with its message"
}

# Each card's latest state shows how far its write or its check has come.
window_in_progress() {
    local label
    for label in "$@"; do
        [[ "$(window_line "$label")" =~ ": "(writing|verifying)" "[0-9]+%$ ]] || return 1
    done
}

picture_readable() {
    [ "$(identify -format %m "$1" 2>/dev/null)" = PNG ]
}

# window_picture LABEL...: the dialog's picture while the cards are being written, when one is
# asked for.
window_picture() {
    [ -n "$picture" ] || return 0
    local id
    if ! wait_until 20 window_in_progress "$@"; then
        fail "window: the picture of the dialog while $* are being written" "$(run_transcript)"
        return
    fi
    id=$(env "${window_env[@]}" xdotool search --name "^Write every card put in\$" | head -n 1)
    mkdir -p "$(dirname "$picture")"
    env "${window_env[@]}" import -frame -window "$id" "$picture" 2>>"$run_err"
    expect "window: a picture of the dialog while $* are being written is in $picture" \
        "$(tail -n 3 "$run_err")" picture_readable "$picture"
}
