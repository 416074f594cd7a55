#!/usr/bin/env bash
# Runs the Orca screen reader against OstraManager's window and checks what a blind user hears:
# scripts/speech_check.py walks the window with the keyboard and checks each step's speech.
#
#   bash scripts/speech-check.sh          (from anywhere; takes one to two minutes)
#
# It never builds: it runs build/default/src/OstraManager as it is, so build that first
# (cmake --preset default && cmake --build --preset default --target OstraManager). Missing
# packages are installed with apt-get. Where the machine cannot run it (no binary, packages that
# cannot be installed) it says why and exits 0, unless CI=true, where that is a failure.
# Two walks, each in a session of its own: the whole window in English, then a shorter one in
# Russian (the window's texts, its config.ini and Orca's voice and words all Russian).
# What Orca said at each step goes to build/speech-transcript.txt (the Russian walk's to
# build/speech-transcript-ru.txt) and to the output, Orca's own log to build/speech-orca.log
# (-ru.log), the window's output to build/speech-window.log (-ru.log), openbox's to
# build/speech-openbox.log (-ru.log); the last line is "N passed, M failed, K skipped" (skipped:
# what the window does not do yet, listed in the transcripts), and a failure exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
app="$root/build/default/src/OstraManager"
transcript="$root/build/speech-transcript.txt"
transcript_ru="$root/build/speech-transcript-ru.txt"

cannot_run() {
    echo "speech check cannot run here: $1"
    if [ "${CI:-}" = "true" ]; then
        echo "0 passed, 1 failed"
        exit 1
    fi
    exit 0
}

source scripts/deps.sh
ostra_ensure_packages "${OSTRA_SPEECH_PACKAGES[@]}" ||
    cannot_run "could not install ${OSTRA_SPEECH_PACKAGES[*]}"

[ -x "$app" ] || cannot_run "$app is missing; build it first"

work=$(mktemp -d)
chmod 700 "$work"
runner_pid=""
cleanup() {
    # Whatever the walk started and could not end itself: it lists each process group it made.
    local pids
    for pids in "$work/pids" "$work/ru/pids"; do
        [ -f "$pids" ] || continue
        while read -r pid; do
            kill -KILL -- "-$pid" 2>/dev/null || true
        done <"$pids"
    done
    if [ -n "$runner_pid" ]; then
        kill -KILL -- "-$runner_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The binary may be being relinked: take a private copy once it has been left alone for a few
# seconds and starts, so that a rebuild cannot pull it away mid-walk. Bounded to about a minute.
mkdir -p "$work/bin"
started=""
for _ in 1 2 3 4 5 6; do
    if [ -x "$app" ] && [ $(($(date +%s) - $(stat -c %Y "$app"))) -ge 5 ] &&
        cp "$app" "$work/bin/OstraManager" &&
        QT_QPA_PLATFORM=offscreen timeout 20 "$work/bin/OstraManager" --version \
            >/dev/null 2>&1; then
        started=yes
        break
    fi
    sleep 10
done
[ -n "$started" ] || cannot_run "$app does not start (still being linked?)"

# A private home: Orca, speech-dispatcher and ALSA read their settings from it. English, so
# that what is heard is what the patterns expect.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$work/orca"
chmod 700 "$XDG_RUNTIME_DIR"

# speech-dispatcher speaks through espeak-ng into ALSA, and ALSA writes into /dev/null: the
# whole speech chain runs without a sound card.
cp -r /etc/speech-dispatcher "$XDG_CONFIG_HOME/"
cat >>"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'EOF'
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
EOF
cat >"$HOME/.asoundrc" <<'EOF'
pcm.!default { type file; slave.pcm "null"; file "/dev/null"; format "raw" }
EOF
# The espeak-ng module logs each voice it is set to: the Russian walk checks that it is Russian.
sed -i 's/^Debug 0/Debug 1/' "$XDG_CONFIG_HOME/speech-dispatcher/modules/espeak-ng.conf"

# The Russian walk's locale, built privately: the C library needs it for the Russian names of
# Orca's roles ("кнопка"), and the program and Orca for their choice of language.
mkdir -p "$work/locale"
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" >"$work/localedef.out" 2>&1 ||
    cannot_run "the ru_RU.UTF-8 locale cannot be built: $(tail -n 3 "$work/localedef.out")"

# Orca 43 reads user-settings.conf (JSON) from the folder given with -u; with the file there it
# starts as set, with speech on and no setup dialog. Key echo off: the transcript is what the
# window says. Position speaking on: radio buttons are heard with "1 of 3".
cat >"$work/orca/user-settings.conf" <<'EOF'
{
    "general": {
        "enableSpeech": true,
        "enableBraille": false,
        "enableSound": false,
        "enableKeyEcho": false,
        "enablePositionSpeaking": true,
        "enableTutorialMessages": false
    },
    "profiles": {"default": {"profile": ["Default", "default"]}},
    "pronunciations": {},
    "keybindings": {}
}
EOF
# Orca opens its debug log block-buffered and truncating. Reopened line-buffered for appending,
# nothing is lost when it is stopped, and the walk's step marks land between its lines in order.
cat >"$work/orca/orca-customizations.py" <<'EOF'
from orca import debug
if debug.debugFile is not None:
    name = debug.debugFile.name
    debug.debugFile.close()
    debug.debugFile = open(name, "a", buffering=1, encoding="utf-8")
EOF

mkdir -p "$(dirname "$transcript")" "$work/ru"
rm -f "$transcript" "$transcript_ru"
cp -r "$work/orca" "$work/ru/orca"

# walk LIMIT WORK TRANSCRIPT ARG...: one walk with a display, buses and an Orca of its own, in
# the environment $walk_env changes, bounded: a hung bus, Orca or window must not hold up the
# test run. -noreset: the X server would reset when its only client leaves (the accessibility
# bus's launcher, once it has set its property) and refuse whoever connects meanwhile, the
# window manager among them.
walk_env=()
walk() {
    local limit=$1 dir=$2 out=$3
    shift 3
    env "${walk_env[@]}" timeout -k 5 "$limit" \
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" dbus-run-session -- \
        /usr/bin/python3 "$root/scripts/speech_check.py" --app "$work/bin/OstraManager" \
        --folder "$root/demo" --work "$dir" --transcript "$out" "$@" >"$dir/walk.out" 2>&1 &
    runner_pid=$!
    wait "$runner_pid"
    echo $? >"$dir/status"
    runner_pid=""
}

set +e
walk 150 "$work" "$transcript"
# In Russian: the program takes its texts' language from LANG, Orca its voice's from the locale
# and its own words' from LANGUAGE.
walk_env=(-u LC_ALL LANG=ru_RU.UTF-8 LANGUAGE=ru LOCPATH="$work/locale")
walk 90 "$work/ru" "$transcript_ru" --language ru
set -e

# keep WORK SUFFIX: Orca's log with the step marks, what the window printed (Qt's warnings among
# it) and openbox's, for a failure to be read afterwards.
keep() {
    [ -f "$1/orca.log" ] && cp "$1/orca.log" "$root/build/speech-orca$2.log"
    [ -f "$1/app.out" ] && cp "$1/app.out" "$root/build/speech-window$2.log"
    [ -f "$1/openbox.out" ] && cp "$1/openbox.out" "$root/build/speech-openbox$2.log"
    return 0
}
keep "$work" ""
keep "$work/ru" "-ru"
for t in "$transcript" "$transcript_ru"; do
    if [ -f "$t" ]; then
        cat "$t"
        echo
    fi
done
echo "transcripts: build/speech-transcript.txt, build/speech-transcript-ru.txt;" \
    "Orca's logs with the step marks: build/speech-orca.log, -ru.log;" \
    "the window's: build/speech-window.log, -ru.log; openbox's: build/speech-openbox.log, -ru.log"
passed=0 failed=0 todo=0
for which in English:"$work" Russian:"$work/ru"; do
    dir=${which#*:}
    if [ ! -f "$dir/result" ]; then
        echo "the ${which%%:*} walk stopped early (exit $(cat "$dir/status" 2>/dev/null)):"
        grep -v '^dbus-daemon\[' "$dir/walk.out" | tail -20 || true
        failed=$((failed + 1))
        continue
    fi
    read -r p f k <"$dir/result"
    passed=$((passed + p)) failed=$((failed + f)) todo=$((todo + k))
done
# What is still to do for a blind user is listed in the transcripts and counted as skipped.
echo "$passed passed, $failed failed, $todo skipped"
[ "$failed" -eq 0 ]
