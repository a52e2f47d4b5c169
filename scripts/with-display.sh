#!/usr/bin/env bash
# Runs a command on an X display of its own: a virtual X server (Xvfb) that picks, itself, a display
# number no other server holds and says which once it takes connections (-displayfd). A number chosen
# here beforehand could be taken by another run between the choice and the server's start, and two runs
# on one display drive each other's windows. The display takes only clients holding its own key, and it
# ends with the command, or when this script is told to end.
# Usage: scripts/with-display.sh [--screen WIDTHxHEIGHTxDEPTH] COMMAND [ARGUMENT...]
#   e.g. scripts/with-display.sh --screen 1920x1200x24 ./build/bench/window_bench
# Exits with the command's status; 69 when no display could be started (what Xvfb said goes to stderr).
set -uo pipefail

screen=1280x800x24
if [ "${1:-}" = --screen ]; then
  screen=${2:?--screen needs a size such as 1280x800x24}
  shift 2
fi
if [ $# -eq 0 ]; then
  sed -n '2,9s/^# \{0,1\}//p' "$0" >&2
  exit 64
fi
if ! command -v Xvfb >/dev/null; then
  echo "with-display: Xvfb is not installed (scripts/setup.sh installs xvfb)" >&2
  exit 69
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/display.XXXXXX") || exit 69
server=
command_pid=
finish() {
  [ -n "$command_pid" ] && kill "$command_pid" 2>/dev/null
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$folder"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# One key, for any display number and any host (an entry of family "wild" with no number), so that it
# is written before the number is known; the server takes every key of its file whatever it is for.
auth=$folder/auth
{
  printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020'
  head -c 16 /dev/urandom
} >"$auth"

mkfifo "$folder/number"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$auth" 3>"$folder/number" 2>"$folder/log" &
server=$!
# The server writes the number once it takes connections, or closes the pipe unwritten as it fails. The
# bound only stops a hang: a loaded machine starts it slowly.
number=
read -r -t 120 number <"$folder/number"
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
  echo "with-display: Xvfb did not start a display:" >&2
  cat "$folder/log" >&2
  exit 69
fi

DISPLAY=:$number XAUTHORITY=$auth "$@" &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=
exit "$status"
