#!/usr/bin/env bash
# Runs on a display of its own: starts velmora with a Microsoft Project XML file, adds a task with the
# toolbar's Add button and another with Editor > Add > Task from the keyboard, saves the new document
# with Ctrl+S under a name typed into the file dialog, and quits with Ctrl+Q, as a person would.
# Usage: drive.sh VELMORA SAMPLE.xml OUTPUT.vpj STARTED_MARKER
set -u
velmora=$1 sample=$2 output=$3 marker=$4
script=drive
. "$(dirname "$0")/window.sh"
# An imported plan's window is named after the file's <Title>, or "Untitled" without one.
title=$(grep -o -m1 '<Title>[^<]*</Title>' "$sample" | head -n 1 | sed 's/<[^>]*>//g' || true)
title=${title:-Untitled}
touch "$marker" # the display came up

start_velmora "$sample"

window=$(wait_window "^$title") || fail "no document window appeared"
# The toolbar's first button, Add, just below the menu bar; pointed at first, so that only the click
# changes what the window shows.
wait_idle "$window"
xdotool mousemove --window "$window" 20 33
wait_idle "$window"
before=$(picture "$window")
press_until "$window" click 1 -- changed "$window" "$before" || fail "the toolbar's Add button added nothing"

# Alt+T opens the Editor menu on its first item, Add; Return opens its submenu on Task, and Return
# again adds the task. An open menu takes the keys whichever window has the focus.
wait_idle "$window"
press_until "$window" key alt+t -- popups 1 || fail "Alt+T opened no Editor menu"
xdotool key Return
within "$bound" popups 2 || fail "Return opened no Add submenu"
xdotool key Return
within "$bound" popups 0 || fail "Return on Task left the menus open"

wait_idle "$window"
dialog=$(press_until "$window" key ctrl+s -- shown '^Save') || fail "Ctrl+S showed no save dialog"
enter_name "$dialog" "$output" || fail "the package $output was not written"

window=$(wait_window "^$(basename "$output")") || fail "the window did not take the saved name"
wait_idle "$window"
press_until "$window" key ctrl+q -- ended || fail "Ctrl+Q did not quit"
wait "$pid"
exit $?
