# Sourced by scripts/test.sh: runs the test command's steps, some of them beside the others,
# and says at the end how long each took.
#
#   ostra_step NAME COMMAND...      runs a step in the foreground
#   ostra_beside LANE               starts the lane function LANE in the background; its steps
#                                   call ostra_step as usual and their output goes to a log
#   ostra_join LANE                 waits for the lane, prints its log, fails if it failed
#
# The table of steps and times is printed when the script ends, whether it passed or not.

ostra_steps_dir=$(mktemp -d)
ostra_steps_started=$SECONDS
ostra_steps_shell=$BASHPID
declare -A ostra_lane_pids=()

ostra_current_step=""
ostra_current_start=0

# One line per step, "seconds<TAB>lane<TAB>name", in the order the steps ended. A failing step
# ends its lane (set -e), and the lane's exit records it as failed.
ostra_step() {
    local name=$1
    shift
    echo "== $name"
    ostra_current_step=$name
    ostra_current_start=$SECONDS
    "$@"
    ostra_step_ended ""
}

ostra_step_ended() {
    printf '%s\t%s\t%s%s\n' "$((SECONDS - ostra_current_start))" "${OSTRA_LANE:-main}" \
        "$ostra_current_step" "$1" >>"$ostra_steps_dir/times"
    ostra_current_step=""
}

ostra_beside() {
    local lane=$1
    echo "== started beside the rest: $lane (its output follows when it ends)"
    (
        set -euo pipefail
        trap '[ -z "$ostra_current_step" ] || ostra_step_ended " (failed)"' EXIT
        OSTRA_LANE=$lane
        "$lane"
    ) >"$ostra_steps_dir/$lane.log" 2>&1 &
    ostra_lane_pids[$lane]=$!
}

ostra_join() {
    local lane=$1 status=0
    wait "${ostra_lane_pids[$lane]}" || status=$?
    unset "ostra_lane_pids[$lane]"
    echo "== what ran beside the rest: $lane"
    cat "$ostra_steps_dir/$lane.log"
    if [ "$status" -ne 0 ]; then
        echo "$lane failed (exit $status)"
    fi
    return "$status"
}

ostra_steps_report() {
    local status=$?
    local lane
    # Only the script itself reports; its lanes set traps of their own.
    [ "$BASHPID" = "$ostra_steps_shell" ] || return "$status"
    [ -z "$ostra_current_step" ] || ostra_step_ended " (failed)"
    # A lane still running when the script fails is let finish (each of its checks is bounded
    # and cleans up after itself), and what it said is shown.
    for lane in "${!ostra_lane_pids[@]}"; do
        ostra_join "$lane" || true
    done
    echo
    echo "== time per step (seconds; 'beside' ran alongside the main lane)"
    if [ -f "$ostra_steps_dir/times" ]; then
        while IFS=$'\t' read -r seconds lane name; do
            printf '%6s  %-8s %s\n' "$seconds" "$([ "$lane" = main ] && echo main ||
                echo beside)" "$name"
        done <"$ostra_steps_dir/times"
    fi
    printf '%6s  %-8s %s\n' "$((SECONDS - ostra_steps_started))" total "wall clock"
    rm -rf "$ostra_steps_dir"
    exit "$status"
}
trap ostra_steps_report EXIT
