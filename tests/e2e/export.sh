#!/usr/bin/env bash
# Runs inside xvfb-run: starts velmora with a Microsoft Project XML file and exports the new document
# twice through File > Export (Ctrl+Alt+E): as Microsoft Project XML, then as PDF chosen in the
# panel's format list, as a person would.
# Usage: export.sh VELMORA SAMPLE.xml OUTPUT_FOLDER STARTED_MARKER
set -u
velmora=$1 sample=$2 folder=$3 marker=$4
# An imported plan's window is named after the file's <Title>, or "Untitled" without one.
title=$(grep -o -m1 '<Title>[^<]*</Title>' "$sample" | head -n 1 | sed 's/<[^>]*>//g' || true)
title=${title:-Untitled}
touch "$marker" # the display came up

export QT_QPA_PLATFORM=xcb
"$velmora" "$sample" &
pid=$!

fail() {
    echo "export: $*" >&2
    kill "$pid" 2>/dev/null
    exit 2
}

wait_window() {
    local id
    for _ in $(seq 1 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

wait_file() {
    for _ in $(seq 1 150); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

window=$(wait_window "^$title") || fail "no document window appeared"
sleep 0.5
xdotool windowfocus --sync "$window"
xdotool key ctrl+alt+e
dialog=$(wait_window '^Export file') || fail "Ctrl+Alt+E showed no Export panel"
sleep 0.5
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+a
xdotool type --delay 15 "$folder/Exported plan.xml"
sleep 0.3
xdotool key Return
wait_file "$folder/Exported plan.xml" || fail "the XML file was not written"

window=$(wait_window "^$title") || fail "the document window went away"
xdotool windowfocus --sync "$window"
xdotool key ctrl+alt+e
dialog=$(wait_window '^Export file') || fail "the second Export showed no panel"
sleep 0.5
xdotool windowfocus --sync "$dialog"
# Alt+F reaches the format list; P picks "Portable Document Format (PDF)".
xdotool key alt+f
sleep 0.2
xdotool key p
sleep 0.2
xdotool key alt+n ctrl+a
xdotool type --delay 15 "$folder/Exported plan.pdf"
sleep 0.3
xdotool key Return
wait_file "$folder/Exported plan.pdf" || fail "the PDF file was not written"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
