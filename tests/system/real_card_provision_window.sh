# shellcheck shell=bash
# The driver "window" of real_card_provision.sh: its run_* functions reach OstraManager's dialog
# "Write every card put in" through the accessibility bus, with real_card_provision_window.py.
# The window runs in the cards' mount namespace in a session of its own (window_session.sh).
#
# What the run says of a card is what its row shows: every state of every row, as it changes,
# goes to the run's transcript ($run_out), one line each: row, card, size, mounted at, state,
# separated by tabs.
#
# OSTRA_CARD_RUN_PICTURE=FILE: a PNG of the dialog while two cards are being written is saved
# there. docs/many-cards.png is made so:
#   OSTRA_CARD_RUN_PICTURE=docs/many-cards.png bash tests/system/real_card_provision.sh window

# shellcheck disable=SC2034,SC2154 # its variables are real_card_provision.sh's, both ways
window_helper=$root/tests/system/real_card_provision_window.py
picture=${OSTRA_CARD_RUN_PICTURE:-}
# shellcheck source=tests/system/window_session.sh
source tests/system/window_session.sh
driver_packages=("${window_packages[@]}")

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

# window_step STEP ARG...: one step of the helper (helper_step), its findings told by the run.
window_step() {
    helper_step "$run_err" "window, run $run_count" "$@"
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

# window_picture LABEL...: the dialog's picture while the cards are being written, when one is
# asked for.
window_picture() {
    [ -n "$picture" ] || return 0
    if ! wait_until 20 window_in_progress "$@"; then
        fail "window: the picture of the dialog while $* are being written" "$(run_transcript)"
        return
    fi
    save_picture "Write every card put in" "the dialog while $* are being written"
}
