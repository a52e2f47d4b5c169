# Sourced by the scripts that drive velmora's window with xdotool on a display of their own
# (scripts/with-display.sh). Each step waits for the state it needs (the window shown, focused and idle,
# a panel shown, a file written) against a bound in seconds, and a key that had no effect is pressed
# again: beside a full build a run that takes seconds alone takes minutes, and a key pressed before
# its window held the focus went nowhere.
# The script sets `script` (its name in messages) and starts velmora with start_velmora.

export QT_QPA_PLATFORM=xcb

# Bounds, in seconds: for a window or a file to come, and between two presses of a key without effect.
# A step that stays unmet this long failed; a press is repeated only long after a slow effect is due.
bound=240
repeat_after=30

# Starts velmora with the given arguments in the background ($pid); its error output goes to
# $velmora_log when that is set.
start_velmora() {
  if [ -n "${velmora_log:-}" ]; then
    "$velmora" "$@" 2>"$velmora_log" &
  else
    "$velmora" "$@" &
  fi
  pid=$!
}

fail() {
  echo "$script: $*" >&2
  kill "$pid" 2>/dev/null
  exit 2
}

running() { kill -0 "$pid" 2>/dev/null; }
ended() { ! running; }

# Polls COMMAND until it succeeds (0), the bound passes or velmora ended (1). What the successful
# call prints is the output.
within() {
  local seconds=$1 deadline
  shift
  deadline=$((SECONDS + seconds))
  while :; do
    "$@" && return 0
    if [ "$SECONDS" -ge "$deadline" ] || ended; then
      return 1
    fi
    sleep 0.1
  done
}

# The newest visible window whose title matches the pattern.
shown() {
  local id
  id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1)
  [ -n "$id" ] && echo "$id"
}
hidden() { ! shown "$1" >/dev/null; }
viewable() { xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx "$1"; }

wait_window() { within "${2:-$bound}" shown "$1"; }

written() { [ -s "$1" ]; }
wait_file() { within "$bound" written "$1"; }

# The keyboard goes to the window: asked for until the server says so (a window can take it only once
# it is viewable, and a program that shows another window may move it). A focus the window already
# holds is given again, from elsewhere: with no window manager, one it got while a modal dialog blocked
# it went on to that dialog, and once the dialog is gone the toolkit has no active window (keys arrive,
# no shortcut matches) until the focus comes in anew.
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
take_focus() {
  xdotool windowfocus "$1" 2>/dev/null
  focused "$1"
}
focus() {
  if focused "$1"; then
    xdotool windowfocus "$(xdotool search --maxdepth 0 --name '' 2>/dev/null)" 2>/dev/null # the root
  fi
  within "$bound" take_focus "$1" || fail "the window $1 never took the keyboard"
}

# What the window shows: its number of colours and a hash of its pixels.
picture() { import -window "$1" -format '%k %#' info: 2>/dev/null; }

# Waits until the window shows drawn content (text and bars bring more than 64 colours) that stays the
# same for half a second, or only blinks (a text caret): its layout and paints are done and it waits for
# input. An open's progress, which stands over the window while it is built and drops the input meanwhile,
# has gone first: the window beneath it stays the same too.
wait_idle() {
  local window=$1 deadline=$((SECONDS + bound)) before="" last="" now
  within "$bound" hidden '^Opening( —|$)' || fail "the open's progress never went"
  while :; do
    now=$(picture "$window")
    if [ -n "$now" ] && [ "${now%% *}" -gt 64 ] && { [ "$now" = "$last" ] || [ "$now" = "$before" ]; }; then
      return 0
    fi
    [ "$SECONDS" -ge "$deadline" ] && fail "the window $window never went idle"
    ended && fail "velmora ended while its window was awaited"
    before=$last
    last=$now
    sleep 0.5
  done
}

# Succeeds once the window shows something else than the picture given.
changed() {
  local now
  now=$(picture "$1")
  [ -n "$now" ] && [ "$now" != "$2" ]
}

# Succeeds when velmora shows this many windows besides its document window: its menus and panels.
popups() {
  local shown
  shown=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)
  [ "$shown" -eq $(($1 + 1)) ]
}

# Focuses the window, then gives it the input (xdotool's words: key ctrl+s, click 1, ...)
# until CHECK (a command with its arguments, after --) succeeds; its output is the output.
#   press_until WINDOW XDOTOOL-WORD... -- CHECK...
press_until() {
  local window=$1 input=() deadline
  shift
  while [ "$1" != -- ]; do
    input+=("$1")
    shift
  done
  shift
  deadline=$((SECONDS + bound))
  while :; do
    focus "$window"
    xdotool "${input[@]}"
    within "$repeat_after" "$@" && return 0
    [ "$SECONDS" -ge "$deadline" ] && return 1
    running || return 1
    echo "$script: ${input[*]} had no effect after ${repeat_after} s; given again" >&2
  done
}

# Types a file's name into a file panel (after the keys given, which may choose its format) and accepts it, again
# while the panel stays and nothing is written; then waits for the file.
#   enter_name PANEL PATH [KEY...]
enter_name() {
  local panel=$1 file=$2 deadline=$((SECONDS + bound))
  shift 2
  while :; do
    focus "$panel"
    xdotool key "$@" ctrl+a
    xdotool type --delay 15 "$file"
    xdotool key Return
    within "$repeat_after" written "$file" && return 0
    [ "$SECONDS" -ge "$deadline" ] && return 1
    # Accepted and still writing: only the wait goes on.
    if ! viewable "$panel"; then
      wait_file "$file"
      return
    fi
    running || return 1
    echo "$script: the name typed into the panel wrote nothing after ${repeat_after} s; typed again" >&2
  done
}
