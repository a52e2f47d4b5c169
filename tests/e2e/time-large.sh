#!/usr/bin/env bash
# Runs on a display of its own: starts velmora with a large plan and prints how long the window took to
# appear and to show drawn content (text and bars, told by the number of colours on screen), then
# ends it.
# Usage: time-large.sh VELMORA PLAN.xml STARTED_MARKER
set -u
velmora=$1 plan=$2 marker=$3
script=time-large
. "$(dirname "$0")/window.sh"
# An imported plan's window is named after the file's <Title>, or "Untitled" without one.
title=$(grep -o -m1 '<Title>[^<]*</Title>' "$plan" | head -n 1 | sed 's/<[^>]*>//g' || true)
title=${title:-Untitled}
touch "$marker" # the display came up

now() { date +%s%N; }
start=$(now)
start_velmora "$plan"

# Polled often: the times are what it prints.
window=""
deadline=$((SECONDS + bound))
while [ -z "$window" ] && [ "$SECONDS" -lt "$deadline" ] && running; do
    window=$(shown "^$title") || sleep 0.02
done
[ -n "$window" ] || fail "no document window appeared"
shown=$(now)

drawn=""
while [ "$SECONDS" -lt "$deadline" ] && running; do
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
