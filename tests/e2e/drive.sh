#!/usr/bin/env bash
# Runs inside xvfb-run: starts velmora with a Microsoft Project XML file, adds a task with the
# toolbar's Add button and another with Editor > Add > Task from the keyboard, saves the new document
# with Ctrl+S under a name typed into the file dialog, and quits with Ctrl+Q, as a person would.
# Usage: drive.sh VELMORA SAMPLE.xml OUTPUT.vpj STARTED_MARKER
set -u
velmora=$1 sample=$2 output=$3 marker=$4
# An imported plan's window is named after the file's <Title>, or "Untitled" without one.
title=$(grep -o -m1 '<Title>[^<]*</Title>' "$sample" | head -n 1 | sed 's/<[^>]*>//g' || true)
title=${title:-Untitled}
touch "$marker" # the display came up

export QT_QPA_PLATFORM=xcb
"$velmora" "$sample" &
pid=$!

fail() {
    echo "drive: $*" >&2
    kill "$pid" 2>/dev/null
    exit 2
}

# Waits up to thirty seconds (a loaded machine starts and saves slowly) for a visible window whose
# title matches; prints its id.
wait_window() {
    local id
    for _ in $(seq 1 300); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

window=$(wait_window "^$title") || fail "no document window appeared"
sleep 0.5
xdotool windowfocus --sync "$window"
# The toolbar's first button, Add, just below the menu bar.
xdotool mousemove --window "$window" 20 33 click 1
sleep 0.5
# Alt+T opens the Editor menu on its first item, Add; Return opens its submenu on Task.
xdotool key alt+t
sleep 0.4
xdotool key Return
sleep 0.4
xdotool key Return
sleep 0.5
xdotool key ctrl+s

dialog=$(wait_window '^Save') || fail "Ctrl+S showed no save dialog"
sleep 0.5
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+a
xdotool type --delay 15 "$output"
sleep 0.3
xdotool key Return

for _ in $(seq 1 300); do
    [ -d "$output" ] && break
    sleep 0.1
done
[ -d "$output" ] || fail "the package $output was not written"

window=$(wait_window "^$(basename "$output")") || fail "the window did not take the saved name"
xdotool windowfocus --sync "$window"
xdotool key ctrl+q

for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not quit"
wait "$pid"
exit $?
