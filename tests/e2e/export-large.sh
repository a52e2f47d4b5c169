#!/usr/bin/env bash
# Runs on a display of its own: starts velmora with a large plan and exports it as PDF through File > Export
# (Ctrl+Alt+E), chart and outline at the default settings, as a person would: the format chosen in the
# panel's list, the name typed, and "Go On" when the program says how many pages that makes. Prints how
# long the export took once the panel was accepted.
# Usage: export-large.sh VELMORA PLAN.xml OUTPUT.pdf STARTED_MARKER
set -u
velmora=$1 plan=$2 output=$3 marker=$4
script=export-large
. "$(dirname "$0")/window.sh"
# An imported plan's window is named after the file's <Title>, or "Untitled" without one.
title=$(grep -o -m1 '<Title>[^<]*</Title>' "$plan" | head -n 1 | sed 's/<[^>]*>//g' || true)
title=${title:-Untitled}
touch "$marker" # the display came up

now() { date +%s%N; }
start_velmora "$plan"

window=$(wait_window "^$title") || fail "no document window appeared"
wait_idle "$window"
dialog=$(press_until "$window" key ctrl+alt+e -- shown '^Export file') || fail "Ctrl+Alt+E showed no Export panel"
focus "$dialog"
# Alt+F reaches the format list; Home and P pick "Portable Document Format (PDF)". The content list
# starts at the Gantt chart and outline.
xdotool key alt+f Home p alt+n ctrl+a
xdotool type --delay 15 "$output"
xdotool key Return
start=$(now)
question=$(wait_window '^Many Pages' 900) || fail "the export did not say how many pages it makes"
press_until "$question" key Return -- hidden '^Many Pages' || fail "Return left the question of many pages"
# The file is put in place only once every page is written.
within 900 written "$output" || fail "the PDF file was not written within a quarter of an hour"
done_at=$(now)
echo "export_ms=$(( (done_at - start) / 1000000 ))"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
