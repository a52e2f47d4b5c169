#!/usr/bin/env bash
# Runs on a display of its own with a 1600x1000 screen: starts velmora on a new project, shows the
# Duration and Predecessors columns from the outline's header, types a title ended with Return, another
# with Tab, a duration with Tab, a predecessor with Return, a duration ended by a click on the chart, an
# emptied predecessor ended by a click on another row and a title ended by a click in the inspector, as
# a person would, then ends velmora. What it logged is written to LOG.
# Usage: edit-cells.sh VELMORA LOG STARTED_MARKER
set -u
velmora=$1 velmora_log=$2 marker=$3
script=edit-cells
. "$(dirname "$0")/window.sh"
touch "$marker" # the display came up

start_velmora

window=$(wait_window '^Untitled') || fail "no document window appeared"
wait_idle "$window"
focus "$window"
# Places on the window, as laid out on this screen: the divider beside the outline, the header, the
# first two rows and their Title, Duration and Predecessors cells, the chart, the inspector's name.
# The window takes the input in the order given; only a menu must be shown before its item is clicked.
at() { xdotool mousemove --window "$window" "$@"; }
at 381 450 mousedown 1; at 550 450; at 820 450 mouseup 1
# The header's menu, and in it the column at the place given.
column() {
  wait_idle "$window"
  press_until "$window" mousemove --window "$window" 50 89 click 3 -- popups 1 || fail "the header showed no menu"
  at "$1" "$2" click 1
  within "$bound" popups 0 || fail "the header's menu stayed"
}
column 108 121 # Duration
column 120 385 # Predecessors
edit() { at "$1" "$2" click --repeat 2 --delay 80 1; sleep 0.3; xdotool key ctrl+a; }
edit 45 122; xdotool type Alpha; xdotool key Return; sleep 0.3
xdotool type Beta; xdotool key Tab; sleep 0.3
edit 295 122; xdotool type 2d; xdotool key Tab; sleep 0.3
edit 430 152; xdotool type 0; xdotool key Return; sleep 0.3
edit 295 152; xdotool type 3d; at 920 450 click 1; sleep 0.3
edit 430 152; xdotool key BackSpace; at 45 122 click 1; sleep 0.3
wait_idle "$window"
before=$(picture "$window")
edit 45 122; xdotool type Gamma; at 1282 169 click 1
# Everything typed is in once the window shows the last title left: only then is velmora ended.
within "$bound" changed "$window" "$before" || fail "the last title never showed"
wait_idle "$window"

kill "$pid"
wait "$pid" 2>/dev/null
exit 0
