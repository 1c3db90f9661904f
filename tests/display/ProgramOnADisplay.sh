#!/usr/bin/env bash
# Starts the program on an X display of its own (Xvfb) as a person would on a
# desktop, waits for its main window and quits it with the menu's shortcut.
# Passes when the program ends by itself with status 0 and nothing from a
# sanitizer: the asan and tsan suites run it on their builds, where the
# window system's libraries (keyboard maps, the session bus) are loaded as
# they are only on a real display.
#   ProgramOnADisplay.sh <program>
set -uo pipefail
program=$1
work=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "program on a display: $*" >&2
  [ -f "$work/log" ] && sed 's/^/  | /' "$work/log" >&2
  exit 1
}

# A free display number, chosen by the server itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -1 "$work/display")
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

mkdir -p "$work/home/Desktop"
HOME=$work/home "$program" >"$work/log" 2>&1 &
pid=$!
# Generous: a sanitizer build starts slowly.
window=""
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; pid=""; fail "ended before its window came"; }
  window=$(xdotool search --onlyvisible --name "SnapHarbor" 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || fail "no main window within 120 s"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running 60 s after ctrl+q"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
if grep -qE "Sanitizer|runtime error:" "$work/log"; then fail "a sanitizer's report"; fi
echo "program on a display: came up and quit cleanly"
