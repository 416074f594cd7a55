# shellcheck shell=bash
# Sourced by the window drivers of the disk-stack checks (real_card_provision_window.sh,
# real_card_format_window.sh): OstraManager's window in the cards' mount namespace under Xvfb and
# openbox, with a session bus and an accessibility bus of its own, started once and ended by the
# exit trap of disk_stack.sh. The sourcing script has set $bin, and $picture to the PNG it is
# asked to save (or nothing); $startup and $namespace_holder are set before the session starts.

# shellcheck disable=SC2154 # the sourcing script's variables
window_app=$bin/OstraManager
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
window_packages=("${OSTRA_ACCESSIBILITY_PACKAGES[@]}" openbox xdotool x11-utils)
if [ -n "$picture" ]; then
    window_packages+=(imagemagick)
    picture=$(realpath -m "$picture")
fi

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

display_answers() {
    env "${window_env[@]}" timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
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
    # -noreset: an X server resets when its last client leaves, and refuses the next one while
    # it does; the accessibility bus's launcher (or a probe) may be that last client.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display" \
        >"$logs/xvfb.log" 2>&1 &
    window_started $!
    session_up Xvfb "$logs/xvfb.log" test -s "$display" || return
    window_env=(DISPLAY=":$(head -n 1 "$display")" DBUS_SESSION_BUS_ADDRESS="$session"
        HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 LC_ALL=C.UTF-8
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1)
    # The display's number comes before the server takes every client: each one after it is
    # started only once the server answers one.
    session_up "Xvfb (${window_env[0]})" "$logs/xvfb.log" display_answers || return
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

picture_readable() {
    [ "$(identify -format %m "$1" 2>/dev/null)" = PNG ]
}

# save_picture TITLE WHAT: the top-level window called TITLE, its frame too, saved as $picture;
# a finding says whether WHAT is in it.
save_picture() {
    local id log=$work/logs/picture.log
    id=$(env "${window_env[@]}" xdotool search --name "^$1\$" | head -n 1)
    mkdir -p "$(dirname "$picture")"
    env "${window_env[@]}" import -frame -window "$id" "$picture" >>"$log" 2>&1
    expect "window: a picture of $2 is in $picture" "$(tail -n 3 "$log")" \
        picture_readable "$picture"
}

# helper_step ERRORS PREFIX STEP ARG...: one step of the driver's helper ($window_helper),
# bounded, its stderr added to ERRORS; its checks count with the rest, each finding after PREFIX,
# and what it printed besides is in $step_out.
step_out=""
helper_step() {
    local errors=$1 prefix=$2 out=$work/logs/step.out status line
    shift 2
    timeout 90 env "${window_env[@]}" /usr/bin/python3 "$window_helper" "$@" \
        >"$out" 2>>"$errors"
    status=$?
    step_out=""
    while IFS= read -r line; do
        case $line in
            "ok: "*) pass "$prefix: ${line#ok: }" ;;
            "FAIL: "*) fail "$prefix: ${line#FAIL: }" ;;
            *) step_out+=$line$'\n' ;;
        esac
    done <"$out"
    return $status
}
