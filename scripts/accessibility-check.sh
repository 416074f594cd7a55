#!/usr/bin/env bash
# Starts OstraManager on the demo folder under Xvfb with the accessibility bus on, and lets
# scripts/accessibility_check.py list its controls and press buttons as a screen reader would.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ostra_ensure_packages "${OSTRA_ACCESSIBILITY_PACKAGES[@]}"
# Built when it is not there; the test command has built it already, and a check that runs
# beside other builds does not start one of its own.
if [ ! -x build/default/src/OstraManager ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$(nproc)" --target OstraManager
fi
root=$(pwd)
cd demo
# Bounded: a hung accessibility bus must not hold up the test run.
# -noreset: the bus launcher is the display's first client and leaves at once; a server that
# reset then would refuse the window while resetting.
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" dbus-run-session -- bash -c "
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    # Waited for, not slept on: the window registers with the bus once it is there.
    for _ in \$(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / \\
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
            grep -q true && break
        sleep 0.1
    done
    '$root/build/default/src/OstraManager' &
    app=\$!
    /usr/bin/python3 '$root/scripts/accessibility_check.py'
    status=\$?
    kill \$app 2>/dev/null || true
    exit \$status
"
