#!/usr/bin/env bash
# Runs on a display of its own: starts velmora with a Microsoft Project XML file and exports the new
# document twice through File > Export (Ctrl+Alt+E): as Microsoft Project XML, then as PDF chosen in the
# panel's format list, as a person would.
# Usage: export.sh VELMORA SAMPLE.xml OUTPUT_FOLDER STARTED_MARKER
set -u
velmora=$1 sample=$2 folder=$3 marker=$4
script=export
. "$(dirname "$0")/window.sh"
# An imported plan's window is named after the file's <Title>, or "Untitled" without one.
title=$(grep -o -m1 '<Title>[^<]*</Title>' "$sample" | head -n 1 | sed 's/<[^>]*>//g' || true)
title=${title:-Untitled}
touch "$marker" # the display came up

start_velmora "$sample"

window=$(wait_window "^$title") || fail "no document window appeared"
wait_idle "$window"
panel=$(press_until "$window" key ctrl+alt+e -- shown '^Export file') || fail "Ctrl+Alt+E showed no Export panel"
enter_name "$panel" "$folder/Exported plan.xml" || fail "the XML file was not written"

window=$(wait_window "^$title") || fail "the document window went away"
within "$bound" hidden '^Export file' || fail "the Export panel stayed"
wait_idle "$window"
panel=$(press_until "$window" key ctrl+alt+e -- shown '^Export file') || fail "the second Export showed no panel"
# Alt+F reaches the format list; Home and P pick "Portable Document Format (PDF)" whatever was chosen
# before; Alt+N reaches the name.
enter_name "$panel" "$folder/Exported plan.pdf" alt+f Home p alt+n || fail "the PDF file was not written"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
