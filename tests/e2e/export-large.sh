#!/usr/bin/env bash
# Runs inside xvfb-run: starts velmora with a large plan and exports it as PDF through File > Export
# (Ctrl+Alt+E), chart and outline at the default settings, as a person would: the format chosen in the
# panel's list, the name typed, and "Go On" when the program says how many pages that makes. Prints how
# long the export took once the panel was accepted.
# Usage: export-large.sh VELMORA PLAN.xml OUTPUT.pdf STARTED_MARKER
set -u
velmora=$1 plan=$2 output=$3 marker=$4
# An imported plan's window is named after the file's <Title>, or "Untitled" without one.
title=$(grep -o -m1 '<Title>[^<]*</Title>' "$plan" | head -n 1 | sed 's/<[^>]*>//g' || true)
title=${title:-Untitled}
touch "$marker" # the display came up

export QT_QPA_PLATFORM=xcb
now() { date +%s%N; }
"$velmora" "$plan" &
pid=$!

fail() {
    echo "export-large: $*" >&2
    kill "$pid" 2>/dev/null
    exit 2
}

wait_window() {
    local id
    for _ in $(seq 1 "${2:-300}"); do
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
sleep 1
xdotool windowfocus --sync "$window"
xdotool key ctrl+alt+e
dialog=$(wait_window '^Export file') || fail "Ctrl+Alt+E showed no Export panel"
sleep 0.5
xdotool windowfocus --sync "$dialog"
# Alt+F reaches the format list; P picks "Portable Document Format (PDF)". The content list starts at
# the Gantt chart and outline.
xdotool key alt+f
sleep 0.2
xdotool key p
sleep 0.2
xdotool key alt+n ctrl+a
xdotool type --delay 15 "$output"
sleep 0.3
xdotool key Return
start=$(now)
question=$(wait_window '^Many Pages' 600) || fail "the export did not say how many pages it makes"
xdotool windowfocus --sync "$question"
xdotool key Return
# The file is put in place only once every page is written.
for _ in $(seq 1 1800); do
    [ -s "$output" ] && break
    sleep 0.1
done
[ -s "$output" ] || fail "the PDF file was not written within three minutes"
done_at=$(now)
echo "export_ms=$(( (done_at - start) / 1000000 ))"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
