#!/usr/bin/env bash
# Runs on a display of its own: writes the display it was given and the size that display answers
# with, then holds it until every run of the folder has written, so that all of them hold theirs at once.
# Usage: hold-display.sh FOLDER INDEX RUNS STARTED_MARKER
set -u
folder=$1 index=$2 runs=$3
touch "$4"
size=$(xdotool getdisplaygeometry) || exit 3
echo "$DISPLAY $size" >"$folder/$index.part" && mv "$folder/$index.part" "$folder/$index.display"
deadline=$((SECONDS + 240))
while [ "$SECONDS" -lt "$deadline" ]; do
    written=("$folder"/*.display)
    [ "${#written[@]}" -ge "$runs" ] && [ -e "${written[0]}" ] && exit 0
    sleep 0.1
done
exit 4
