#!/usr/bin/env bash
# Runs inside xvfb-run: starts velmora with a large plan and prints how long the window took to
# appear and to show drawn content (text and bars, told by the number of colours on screen), then
# ends it.
# Usage: time-large.sh VELMORA PLAN.xml STARTED_MARKER
set -u
velmora=$1 plan=$2 marker=$3
# An imported plan's window is named after the file's <Title>, or "Untitled" without one.
title=$(grep -o -m1 '<Title>[^<]*</Title>' "$plan" | head -n 1 | sed 's/<[^>]*>//g' || true)
title=${title:-Untitled}
touch "$marker" # the display came up

export QT_QPA_PLATFORM=xcb
now() { date +%s%N; }
start=$(now)
"$velmora" "$plan" &
pid=$!

fail() {
    echo "time-large: $*" >&2
    kill "$pid" 2>/dev/null
    exit 2
}

window=""
for _ in $(seq 1 600); do
    window=$(xdotool search --onlyvisible --name "^$title" 2>/dev/null | tail -n 1)
    [ -n "$window" ] && break
    sleep 0.02
done
[ -n "$window" ] || fail "no document window appeared"
shown=$(now)

drawn=""
for _ in $(seq 1 600); do
    colours=$(import -window "$window" -format '%k' info: 2>/dev/null)
    if [ -n "$colours" ] && [ "$colours" -gt 64 ]; then
        drawn=$(now)
        break
    fi
    sleep 0.02
done
[ -n "$drawn" ] || fail "the window never showed its content"
echo "window_ms=$(( (shown - start) / 1000000 )) content_ms=$(( (drawn - start) / 1000000 ))"

# An imported plan is unsaved and would be asked about: nothing of it is kept.
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
