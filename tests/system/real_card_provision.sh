#!/usr/bin/env bash
# Provisions cards on this machine's own disk stack (disk_stack.sh): a run waits for cards, and
# writes each card put in with the clock of its own write, reads it back and ejects it through
# udisks. A card that was in before the run started is left alone; cards put in together are
# written together; one pulled out during its write is logged as failed and the run goes on;
# one put back after its write is only ejected; Ctrl-C ends the run once the cards on their way
# are done. What reached each card is then read from the medium itself.
#
# The card steps reach the program through the run_* functions only: its one argument names
# the driver that provides them, "cli" (ostra-card provision, the default) or "window" (the
# window's dialog "Write every card put in", driven through the accessibility bus; see
# real_card_provision_window.sh). Ctrl-C, twice as well, is the command line's; the window has
# its Stop button.
#
#   bash tests/system/real_card_provision.sh [cli|window]
#
# Run as root. Outside CI a machine that cannot do it (no loop devices, no udevd, not root) is
# skipped; with CI=true that is a failure. Everything it starts it also ends: its daemons, the
# runs, loop devices, mounts and the mount namespace the runs see the cards in.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root=$(pwd)
# OSTRA_BUILD_DIR: another build of the project to try (default: build/default).
bin=${OSTRA_BUILD_DIR:-$root/build/default}/src
cli=$bin/ostra-card
driver=${1:-cli}

# shellcheck source=tests/system/disk_stack.sh
source tests/system/disk_stack.sh

# What the run says last of a card, for the steps' checks and the findings: "LABEL · SIZE ·
# MOUNT POINT/: " and one of these (patterns). A driver may put its own words in.
declare -A said=(
    [written]="written, clock ????-??-?? ??:??:??; ejected"
    [skipping]="already written in this run"
    [skipped]="skipped: already written; ejected"
)
interrupt_name=Ctrl-C
# The run's summary (printf: the count) before the log's path.
summary_form="provision: %s; log:"
# A sector of record.bin that is not the plain write's (see same_image); none here.
page_sector=""
driver_packages=()
case $driver in
    cli) ;;
    window)
        # shellcheck source=tests/system/real_card_provision_window.sh
        source tests/system/real_card_provision_window.sh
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
disk_stack_start

# The demo start-up folder with a firmware large enough (m.bin) that a card can be pulled out
# while it is being written, and cards put in together are still being written together.
startup=$work/startup
cp -r demo "$startup"
head -c 64M /dev/urandom >"$startup/m.bin"
firmware_version=1.3.3 # demo/v.txt

# Cards mount where udisks puts them (/media) and where the FUSE cards go; the runs see both.
if ! start_card_namespace /media "$work/mnt"; then
    cannot "no mount namespace with shared card folders (unshare, mount --make-shared)"
fi

# The log, named relative to the start-up folder the runs start in.
log=$work/cards.csv
log_as_given=../cards.csv

# --- The driver: ostra-card provision -----------------------------------------------------------

# run_start COUNT [OPTION...]: a run in the namespace, writing COUNT cards, logging to $log.
# run_ready: waits (bounded) until the run waits for cards; false if it does not.
# run_said_count LABEL WHAT: in how many turns the run said WHAT of the card labelled LABEL
#   (writing, written, skipping: already written in this run, skipped, failed).
# run_line LABEL: what the run said last of that card.
# run_together LABEL...: the cards were all being written before any was done.
# run_interrupt: Ctrl-C, or the window's Stop.
# run_end SECONDS: waits at most SECONDS for the run to end; $run_status and $run_summary.
# run_ended STATUS: it ended as ostra-card does with exit status STATUS; run_ending STATUS says
#   so in words. The window has no status: its message that ends the run counts.
# run_transcript: what the run has said, for a finding's detail.
# run_picture LABEL...: while those cards are being written, a picture of the run if the
#   driver makes one.
run_count=0
run_pid=""
run_out=""
run_err=""
run_status=""
run_summary=""

# run_begin SUFFIX: a new run's number, its files (what it says in run-N.SUFFIX), nothing known
# yet of how it ends.
run_begin() {
    run_count=$((run_count + 1))
    run_out=$work/logs/run-$run_count.$1
    run_err=$work/logs/run-$run_count.err
    run_status=""
    run_summary=""
}

cli_start() {
    local count=$1
    shift
    run_begin out
    # Started from the start-up folder, which it takes for its own when no --startup-dir is
    # given, as a user who went there would. A background job starts with Ctrl-C ignored, which
    # env undoes.
    nsenter -t "$namespace_holder" -m --wd="$startup" -- env --default-signal=INT \
        "$cli" provision --count "$count" --log "$log_as_given" "$@" >"$run_out" 2>"$run_err" &
    run_pid=$!
    processes+=("$run_pid")
}

cli_waiting() {
    grep -q 'waiting for cards' "$run_err"
}

cli_ready() {
    wait_until 20 cli_waiting
}

# The lines about the card labelled $1: "LABEL · SIZE · MOUNT POINT/: ...".
cli_lines() {
    [ -e "$run_out" ] || return 0
    awk -v entry="$1 · " 'index($0, entry) == 1' "$run_out"
}

cli_said_count() {
    local text=$2
    [ "$text" = skipping ] && text=${said[skipping]}
    cli_lines "$1" | grep -cF -- "/: $text"
}

cli_line() {
    cli_lines "$1" | tail -n 1
}

cli_interrupt() {
    kill -INT "$run_pid"
}

cli_end() {
    if ! wait_until "$1" not_alive "$run_pid"; then
        run_status="none: it was still running after $1 s"
        stop_pid "$run_pid"
        return 1
    fi
    wait "$run_pid"
    run_status=$?
    run_summary=$(grep '^provision: ' "$run_out")
}

cli_transcript() {
    cat "$run_out" "$run_err"
}

cli_ended() {
    [ "$run_status" = "$1" ]
}

cli_ending() {
    echo "with status $*"
}

# cli_first_line LABEL TEXT: the number of the output's first line that says TEXT of the card;
# 999999 if none does.
cli_first_line() {
    local n
    n=$(awk -v entry="$1 · " -v text="/: $2" \
        'index($0, entry) == 1 && index($0, text) { print NR; exit }' "$run_out")
    echo "${n:-999999}"
}

cli_together() {
    local label first_end=999999 end
    for label in "$@"; do
        end=$(cli_first_line "$label" written)
        [ "$end" -lt "$first_end" ] && first_end=$end
    done
    for label in "$@"; do
        [ "$(cli_first_line "$label" writing)" -lt "$first_end" ] || return 1
    done
}

run_start() { "${driver}_start" "$@"; }
run_ready() { "${driver}_ready"; }
run_said_count() { "${driver}_said_count" "$@"; }
run_line() { "${driver}_line" "$@"; }
run_interrupt() { "${driver}_interrupt"; }
run_end() { "${driver}_end" "$@"; }
run_transcript() { "${driver}_transcript"; }
run_together() { "${driver}_together" "$@"; }
run_ended() { "${driver}_ended" "$@"; }
run_ending() { "${driver}_ending" "$@"; }
run_picture() {
    if declare -F "${driver}_picture" >/dev/null; then
        "${driver}_picture" "$@"
    fi
}

run_said() {
    [ "$(run_said_count "$@")" -gt 0 ]
}

# How often the run said how a turn of the card labelled LABEL ended.
run_ends() {
    echo $(($(run_said_count "$1" written) + $(run_said_count "$1" failed) +
        $(run_said_count "$1" skipped)))
}

# line_is LABEL PATTERN: what the run said last of the card matches the glob PATTERN.
line_is() {
    # shellcheck disable=SC2053 # PATTERN is a pattern
    [[ "$(run_line "$1")" == $2 ]]
}

written_said() {
    line_is "$1" "*: ${said[written]}"
}

skipped_said() {
    run_said "$1" skipping && line_is "$1" "*: ${said[skipped]}"
}

failed_said() {
    [[ "$(run_line "$1")" =~ ": failed: ".+"; "(ejected|"not ejected: ".+)$ ]]
}

# summary_is COUNT: the run's summary (the window's message) gives COUNT and the log's path.
summary_is() {
    local text
    # shellcheck disable=SC2059 # the driver's form
    text=$(printf "$summary_form" "$1")
    [ "${run_summary% *}" = "$text" ] && [ "${run_summary##* }" -ef "$log" ]
}

# --- Cards --------------------------------------------------------------------------------------

# name     kind   label     what it is for
cards=(
    "present ext4  PRESENT   in before the first run starts, and never taken"
    "a       ext4  CARDA     written alone, and in the second run put back after its write"
    "b       exfat CARDB     put in together with c"
    "c       exfat CARDC     put in together with b"
    "pulled  fat32 PULLED    pulled out during its write"
    "stopped fat32 STOPPED   being written when Ctrl-C comes"
)
declare -A dev_of=() kind_of=() label_of=() root_of=() daemon_of=()
declare -A put_in_at=() ended_at=() ends_before=()
for entry in "${cards[@]}"; do
    read -r name kind label _ <<<"$entry"
    # Removable in the namespace before it is ever mounted.
    if ! new_card "$name" 100 "$kind" "$label" || ! removable_card "$card"; then
        fail "card $label ($kind) is made, udisks sees it and it says removable in the namespace" \
            "$(tail -n 5 "$work/logs/udisksd.log")"
        summary
        exit 1
    fi
    dev_of[$name]=$card
    kind_of[$name]=$kind
    label_of[$name]=$label
done

# put_in NAME...: the cards are mounted at the same moment, as a desktop does when they are
# put in together.
put_in() {
    local name status=0
    for name in "$@"; do
        put_in_at[$name]=$(date +%s)
        ends_before[$name]=$(run_ends "${label_of[$name]}")
        start_mount "${kind_of[$name]}" "${dev_of[$name]}" rw
    done
    for name in "$@"; do
        if finish_mount "${kind_of[$name]}" "${dev_of[$name]}" rw; then
            root_of[$name]=$card_root
            daemon_of[$name]=${mount_job[${dev_of[$name]}]}
        else
            fail "card ${label_of[$name]} is put in (mounted)" "$mount_error"
            status=1
        fi
    done
    return $status
}

turn_ended() {
    [ "$(run_ends "${label_of[$1]}")" -gt "${ends_before[$1]}" ]
}

# The run has said of each card labelled LABEL that it is being written.
turns_begun() {
    local label
    for label in "$@"; do
        [ "$(run_said_count "$label" writing)" -gt 0 ] || return 1
    done
}

# The write has begun on the card: some megabytes of record.bin are there.
write_under_way() {
    [ "$(stat -c %s "${root_of[$1]}/record.bin" 2>/dev/null || echo 0)" -gt 4194304 ]
}

# look_at NAME COPY: record.bin as the medium holds it, copied to COPY: the card mounted
# afresh, read-only, where no run sees it.
look_at() {
    local name=$1 copy=$2 copied
    : >"$copy"
    unmount_all_of "${dev_of[$name]}"
    if ! mount_card "${kind_of[$name]}" "${dev_of[$name]}" ro; then
        fail "card ${label_of[$name]} mounts again to be read" "$mount_error"
        return 1
    fi
    cp "$card_root/record.bin" "$copy" 2>"$work/logs/copy.err"
    copied=$?
    unmount_all_of "${dev_of[$name]}"
    if [ "$copied" -ne 0 ]; then
        fail "card ${label_of[$name]} holds record.bin" "$(cat "$work/logs/copy.err")"
        return 1
    fi
}

# --- The log ------------------------------------------------------------------------------------

header="time,label,volume_id,size_bytes,mount_point,profile_sha256,firmware_version,\
clock_written,result,messages,eject"

# log_rows: the log's rows below the header, one a line, fields separated by tabs; false, with
# what is wrong on stderr, unless the file is one header and its rows in UTF-8 with a byte
# order mark and CRLF line ends.
log_rows() {
    /usr/bin/python3 - "$log" "$header" <<'EOF'
import csv, io, sys
data = open(sys.argv[1], "rb").read()
header = sys.argv[2].split(",")
problems = []
bom = b"\xef\xbb\xbf"
if not data.startswith(bom):
    problems.append("it does not start with a byte order mark")
body = data[len(bom):] if data.startswith(bom) else data
if bom in body:
    problems.append("a byte order mark stands inside it")
lines = body.split(b"\r\n")
if lines[-1] != b"":
    problems.append("its last line does not end with CRLF")
if any(b"\n" in line or b"\r" in line for line in lines[:-1]):
    problems.append("a line ends without CRLF")
try:
    rows = list(csv.reader(io.StringIO(body.decode("utf-8"), newline="")))
except UnicodeDecodeError as error:
    rows = []
    problems.append("it is not UTF-8: %s" % error)
if not rows or rows[0] != header:
    problems.append("its first line is not the header: %r" % (rows[0] if rows else None))
for row in rows[1:]:
    if row == header:
        problems.append("the header stands again below the first line")
    elif len(row) != len(header):
        problems.append("a row has %d fields: %r" % (len(row), row))
    else:
        print("\t".join(row))
for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
EOF
}

# Field numbers of a row, from 1.
f_time=1 f_label=2 f_volume=3 f_size=4 f_mount=5 f_digest=6 f_firmware=7 f_clock=8 f_result=9
f_messages=10 f_eject=11

field() {
    cut -f "$2" <<<"$1"
}

count_is() {
    [ "$(grep -c . <<<"$2")" -eq "$1" ]
}

# rows_of ROWS LABEL [RESULT]: the rows of the card labelled LABEL (with RESULT).
rows_of() {
    awk -F '\t' -v l="$2" -v r="${3:-}" -v fl="$f_label" -v fr="$f_result" \
        '$fl == l && (r == "" || $fr == r)' <<<"$1"
}

# The rows the current run added.
rows_before=0
run_rows() {
    log_rows 2>/dev/null | tail -n +$((rows_before + 1))
}

# row_added NAME RESULT: the current run has logged the card's turn; the row in $row.
row=""
row_added() {
    row=$(rows_of "$(run_rows)" "${label_of[$1]}" "$2" | tail -n 1)
    [ -n "$row" ]
}

# run_rows_checked WHAT: after a run, the log's form is checked; all its rows in $all_rows,
# those of the run in $rows.
all_rows=""
rows=""
run_rows_checked() {
    all_rows=$(log_rows 2>"$work/logs/log.err")
    expect "$1: the log is one header and its rows, UTF-8 with a byte order mark, CRLF" \
        "$(cat "$work/logs/log.err")" [ ! -s "$work/logs/log.err" ]
    rows=$(tail -n +$((rows_before + 1)) <<<"$all_rows")
    rows_before=$(grep -c . <<<"$all_rows")
}

# The written rows all give the one profile digest.
one_digest() {
    [ "$(awk -F '\t' -v r="$f_result" -v d="$f_digest" '$r == "written" { print $d }' <<<"$1" |
        sort -u | grep -cE '^[0-9a-f]{64}$')" -eq 1 ]
}

epoch_of() {
    date -d "$1" +%s 2>/dev/null
}

# Between two times in seconds, with a second either way for the clock's rounding.
in_span() {
    [ -n "$1" ] && [ "$1" -ge $(($2 - 1)) ] && [ "$1" -le $(($3 + 1)) ]
}

# fields_are ROW FIELD... -- VALUE...: the row's fields, in that order, are the values.
fields_are() {
    local row=$1 fields=() f
    shift
    while [ "$1" != -- ]; do
        fields+=("$1")
        shift
    done
    shift
    for f in "${fields[@]}"; do
        [ "$(field "$row" "$f")" = "$1" ] || return 1
        shift
    done
}

failed_row() {
    [ -z "$(field "$1" $f_clock)$(field "$1" $f_digest)" ] &&
        [ -n "$(field "$1" $f_messages)" ] &&
        [[ "$(field "$1" $f_eject)" =~ ^(ejected|"not ejected: ".+)$ ]]
}

# check_row WHAT NAME RESULT: the card's row tells the card as the system does, and its turn.
check_row() {
    local what=$1 name=$2 result=$3 dev=${dev_of[$2]} uuid sectors
    uuid=$(blkid -s UUID -o value "$dev")
    sectors=$(cat "/sys/class/block/$(basename "$dev")/size")
    expect "$what: its row gives the card's volume id ($uuid), size and mount point" "$row" \
        fields_are "$row" $f_volume $f_size $f_mount -- \
        "$uuid" "$((sectors * 512))" "${root_of[$name]}/"
    expect "$what: its row's time is when the card was in, by this computer's clock" \
        "$row (put in $(date -d "@${put_in_at[$name]}" '+%F %T'), ended \
$(date -d "@${ended_at[$name]}" '+%F %T'))" \
        in_span "$(epoch_of "$(field "$row" $f_time)")" "${put_in_at[$name]}" "${ended_at[$name]}"
    case $result in
        written)
            expect "$what: its row: the clock written is its time, firmware $firmware_version, \
no messages, ejected" "$row" \
                fields_are "$row" $f_clock $f_firmware $f_messages $f_eject -- \
                "$(field "$row" $f_time)" "$firmware_version" "" ejected
            ;;
        skipped)
            expect "$what: its row: no clock written, 'already written', ejected" "$row" \
                fields_are "$row" $f_clock $f_messages $f_eject -- "" "already written" ejected
            ;;
        failed)
            expect "$what: its row: no clock written or digest, the messages, ejected or why not" \
                "$row" failed_row "$row"
            ;;
    esac
}

# --- What reached the medium --------------------------------------------------------------------

# same_image IMAGE PLAIN: the image is the plain write, byte for byte, but for $page_sector.
same_image() {
    if [ -z "$page_sector" ]; then
        cmp -s "$1" "$2"
        return
    fi
    /usr/bin/python3 - "$1" "$2" "$page_sector" <<'EOF'
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
s = int(sys.argv[3])
mask = lambda x: x[:512 * s] + x[512 * (s + 1):]
sys.exit(0 if len(a) == len(b) and mask(a) == mask(b) else 1)
EOF
}

inspect_good() {
    "$cli" inspect "$1" >/dev/null 2>&1
}

# The clock an image holds, as the log writes it: "2026-12-17 13:45:02".
image_clock() {
    "$cli" inspect "$1" --json 2>/dev/null | /usr/bin/python3 -c '
import json, sys
s = json.load(sys.stdin)["settings"]
print("20%02d-%02d-%02d %s" % (s["yearInCentury"], s["month"], s["day"], s["clock"]))'
}

# The SHA-256 of the eight profile records as the image holds them: 96 bytes at the start of
# each of sectors 1 to 8.
image_profile_digest() {
    /usr/bin/python3 -c '
import hashlib, sys
data = open(sys.argv[1], "rb").read()
print(hashlib.sha256(b"".join(data[512 * s:512 * s + 96] for s in range(1, 9))).hexdigest())' "$1"
}

# check_medium WHAT NAME: the card's record.bin is the plain write of the clock its row gives,
# with the firmware; inspect finds it good; the row's digest is that of its profile records.
check_medium() {
    local what=$1 name=$2 copy=$work/out/$2-run$run_count.bin clock
    look_at "$name" "$copy" || return
    clock=$(field "$row" $f_clock)
    expect "$what: ostra-card inspect finds record.bin on the medium good" \
        "$("$cli" inspect "$copy" 2>&1 | tail -n 5)" inspect_good "$copy"
    expect "$what: record.bin holds the clock the log gives ($clock)" \
        "record.bin: $(image_clock "$copy")" [ "$(image_clock "$copy")" = "$clock" ]
    local plain=$work/out/plain.bin
    "$cli" write --card --firmware --startup-dir "$startup" --out "$plain" \
        --date "${clock% *}" --time "${clock#* }" >/dev/null 2>&1
    expect "$what: record.bin is the plain write of that clock, byte for byte${page_sector:+ \
but for sector $page_sector, the page}" "$(cmp "$copy" "$plain" 2>&1)" same_image "$copy" "$plain"
    expect "$what: the row's profile digest is that of the profile records on the medium" \
        "row $(field "$row" $f_digest), medium $(image_profile_digest "$copy")" \
        [ "$(field "$row" $f_digest)" = "$(image_profile_digest "$copy")" ]
}

# --- A card's turn ------------------------------------------------------------------------------

# turn WHAT NAME RESULT: once the card is in, the run says how its turn ended (RESULT: written,
# skipped or failed), and the card is ejected; the run's row tells the card, and what a
# written card holds is read from the medium. False when the turn did not end.
turn() {
    local what="$1, card ${label_of[$2]}" name=$2 result=$3 label=${label_of[$2]}
    if ! wait_until 60 turn_ended "$name"; then
        fail "$what: the run says how the card's turn ended, within 60 s" "$(run_transcript)"
        return 1
    fi
    ended_at[$name]=$(date +%s)
    case $result in
        written)
            expect "$what: said 'writing', then '${said[written]}'" \
                "$(run_transcript)" written_said "$label"
            ;;
        skipped)
            expect "$what: said '${said[skipping]}', then '${said[skipped]}'" \
                "$(run_transcript)" skipped_said "$label"
            ;;
        failed)
            expect "$what: said 'failed: ...', and whether it was ejected" \
                "$(run_transcript)" failed_said "$label"
            echo "      $(run_line "$label")"
            ;;
    esac
    if [ "$result" != failed ]; then
        expect "$what: the card is no longer mounted" "$(mount_points_of "${dev_of[$name]}")" \
            not is_mounted "${dev_of[$name]}"
    fi
    if ! wait_until 10 row_added "$name" "$result"; then
        fail "$what: the log has a $result row for it" "$(run_rows)"
        return 0
    fi
    check_row "$what" "$name" "$result"
    if [ "$result" = written ]; then
        check_medium "$what" "$name"
    fi
}

# The card in before the runs: still mounted, no record.bin, and in no row.
untouched() {
    [ ! -e "${root_of[$1]}/record.bin" ] && is_mounted "${dev_of[$1]}" &&
        [ -z "$(rows_of "$(log_rows 2>/dev/null)" "${label_of[$1]}")" ]
}

# begin WHAT COUNT: a run with the firmware, waiting for cards.
begin() {
    run_start "$2" --firmware
    if ! run_ready; then
        fail "$1: the run starts and waits for cards" "$(run_transcript)"
        return 1
    fi
}

# --- The first run: one card alone, then two together -------------------------------------------

echo "== ostra-card provision writes the cards put in, one alone and two together ($driver)"

put_in present || {
    summary
    exit 1
}
begin "first run" 3
put_in a && turn "first run" a written
if put_in b c; then
    wait_until 20 turns_begun CARDB CARDC
    expect "first run, cards CARDB and CARDC put in together: both were being written before \
either was done" "$(run_transcript)" run_together CARDB CARDC
    run_picture CARDB CARDC
    turn "first run" b written
    turn "first run" c written
fi
run_end 30
expect "first run: ends by itself once 3 cards are written, $(run_ending 0)" \
    "status $run_status: $(run_transcript)" run_ended 0
expect "first run: its summary counts 3 written of 3 and names the log" "$run_summary" \
    summary_is "3 written of 3, 0 failed"
run_rows_checked "first run"
expect "first run: the log holds three rows" "$rows" count_is 3 "$rows"
expect "first run: the profile digest is the same in every row" "$rows" one_digest "$rows"
expect "card PRESENT, in before the run: still mounted, with no record.bin, in no row" \
    "$(ls -la "${root_of[present]}"; echo "$all_rows")" untouched present

# --- The second run: a card put back, a card pulled out -----------------------------------------

echo "== a card put back after its write is only ejected; one pulled out fails, the run goes on"

begin "second run" 2
put_in a && turn "second run, a new run" a written
# A person takes a moment to put a card back.
sleep 1
if put_in a && turn "second run, put back" a skipped; then
    expect "second run, put back, card CARDA: not written again" "$(run_transcript)" \
        [ "$(run_said_count CARDA writing)" -eq 1 ]
fi
if put_in pulled; then
    if wait_until 30 write_under_way pulled && not turn_ended pulled; then
        # Its file system goes as a pulled card's does: every access fails from then on. (The
        # shell's notice of the killed daemon is no finding.)
        {
            kill -KILL "${daemon_of[pulled]}"
            wait_until 5 not_alive "${daemon_of[pulled]}"
            wait "${daemon_of[pulled]}"
        } 2>/dev/null
        turn "second run, pulled out during its write" pulled failed
    else
        fail "second run, card PULLED: pulled out while its write is under way" \
            "$(ls -la "${root_of[pulled]}"; run_transcript)"
    fi
fi
put_in b && turn "second run, after the pulled card" b written
run_end 30
expect "second run: ends once 2 cards are written, $(run_ending 1 for the failed card)" \
    "status $run_status: $(run_transcript)" run_ended 1
expect "second run: its summary counts 2 written of 2, 1 failed, 1 skipped" "$run_summary" \
    summary_is "2 written of 2, 1 failed, 1 skipped"
run_rows_checked "second run"
expect "second run: the log is added to: the first run's three rows, then four" "$all_rows" \
    count_is 7 "$all_rows"
expect "second run: the profile digest is the first run's" "$all_rows" one_digest "$all_rows"

# --- Ctrl-C, or Stop ---------------------------------------------------------------------------

echo "== $interrupt_name ends a run once the card on its way is done"

# when    presses  within (s)  drivers     what the run does with card STOPPED
interrupt_cases=(
    "waiting  1        10          cli,window  nothing: no card comes"
    "writing  1        60          cli,window  finishes it: written and ejected"
    "writing  2        5           cli         leaves it at once, long before its write could end"
)
for entry in "${interrupt_cases[@]}"; do
    read -r when presses within drivers _ <<<"$entry"
    [[ ",$drivers," == *",$driver,"* ]] || continue
    what="$interrupt_name x$presses while $when"
    begin "$what" 2 || {
        run_end 5
        continue
    }
    if [ "$when" = writing ]; then
        if ! put_in stopped || ! wait_until 30 write_under_way stopped ||
            turn_ended stopped; then
            fail "$what: card STOPPED is being written" "$(run_transcript)"
            run_end 5
            continue
        fi
    fi
    run_interrupt
    if [ "$presses" = 2 ]; then
        sleep 0.5
        run_interrupt
    fi
    run_end "$within"
    expect "$what: ends within $within s, $(run_ending 130)" \
        "status $run_status: $(run_transcript)" run_ended 130
    added=0
    case $when/$presses in
        waiting/1)
            expect "$what: its summary counts 0 written of 2" "$run_summary" \
                summary_is "0 written of 2, 0 failed"
            ;;
        writing/1)
            turn "$what" stopped written
            added=1
            expect "$what: its summary counts 1 written of 2" "$run_summary" \
                summary_is "1 written of 2, 0 failed"
            ;;
        writing/2)
            expect "$what: ends at once, saying no more of the card, and no summary" \
                "$(run_transcript)" [ "$(run_ends STOPPED)/$run_summary" = \
                "${ends_before[stopped]}/" ]
            ;;
    esac
    run_rows_checked "$what"
    expect "$what: rows added to the log: $added" "$rows" count_is "$added" "$rows"
done

expect "card PRESENT, in before every run: still mounted, with no record.bin, in no row" \
    "$(ls -la "${root_of[present]}"; log_rows)" untouched present

summary
[ "$failed" -eq 0 ]
