#!/usr/bin/env bash
# Runs inside xvfb-run on a 1600x1000 screen: starts velmora on a new project, shows the Duration and
# Predecessors columns from the outline's header, types a title ended with Return, another with Tab,
# a duration with Tab, a predecessor with Return, a duration ended by a click on the chart, an emptied
# predecessor ended by a click on another row and a title ended by a click in the inspector, as a person
# would, then ends velmora. What it logged is written to LOG.
# Usage: edit-cells.sh VELMORA LOG STARTED_MARKER
set -u
velmora=$1 log=$2 marker=$3
touch "$marker" # the display came up

export QT_QPA_PLATFORM=xcb
"$velmora" 2>"$log" &
pid=$!

fail() {
    echo "edit-cells: $*" >&2
    kill "$pid" 2>/dev/null
    exit 2
}

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Untitled' 2>/dev/null | tail -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no document window appeared"
sleep 1
xdotool windowfocus --sync "$window"
# Places on the window, as laid out on this screen: the divider beside the outline, the header, the
# first two rows and their Title, Duration and Predecessors cells, the chart, the inspector's name.
at() { xdotool mousemove --window "$window" "$@"; }
at 381 450 mousedown 1; at 550 450; at 820 450 mouseup 1
sleep 0.5
at 50 89 click 3; sleep 0.7; at 108 121 click 1; sleep 0.5 # Duration
at 50 89 click 3; sleep 0.7; at 120 385 click 1; sleep 0.5 # Predecessors
edit() { at "$1" "$2" click --repeat 2 --delay 80 1; sleep 0.7; xdotool key ctrl+a; }
edit 45 122; xdotool type Alpha; xdotool key Return; sleep 0.8
xdotool type Beta; xdotool key Tab; sleep 0.8
edit 295 122; xdotool type 2d; xdotool key Tab; sleep 0.8
edit 430 152; xdotool type 0; xdotool key Return; sleep 0.8
edit 295 152; xdotool type 3d; at 920 450 click 1; sleep 0.8
edit 430 152; xdotool key BackSpace; at 45 122 click 1; sleep 0.8
edit 45 122; xdotool type Gamma; at 1282 169 click 1; sleep 0.8

kill "$pid"
wait "$pid" 2>/dev/null
exit 0
