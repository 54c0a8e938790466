#!/bin/sh
# A virtual X server for the tests that open a real window: Xvfb on a
# display no other server holds (it picks the number itself) and, unless
# --bare, the openbox window manager on it.
#   xserver.sh start DIR [--bare]  writes DIR/display (":N") once both are up
#   xserver.sh stop DIR            ends the processes DIR/pids names, by id,
#                                  and removes DIR
# Without Xvfb, start says so and writes no display: those tests are skipped.
# Everything started writes its output into DIR, never into the caller's
# pipes, so the caller does not wait for it.
set -u
what=${1:-}
dir=${2:-}
[ -n "$what" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR [--bare]" >&2; exit 2; }

# Up to 'tries' tenths of a second until the command succeeds.
within() {
  tries=$1; shift
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

stop() {
  [ -f "$dir/pids" ] && for pid in $(cat "$dir/pids"); do
    kill "$pid" 2>/dev/null || continue
    within 50 sh -c "! kill -0 $pid" || kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$dir"
}

wmready() {
  xprop -display "$1" -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

start() {
  stop
  mkdir -p "$dir"
  if ! command -v Xvfb >/dev/null; then
    echo "xserver: no Xvfb (scripts/deps.sh installs xvfb): the tests of a real window are skipped"
    exit 0
  fi
  # Xvfb writes its display's number into fd 3 once it takes connections.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/number" </dev/null >"$dir/xvfb.log" 2>&1 &
  echo $! >>"$dir/pids"
  if ! within 100 test -s "$dir/number"; then
    echo "xserver: Xvfb did not start:"; cat "$dir/xvfb.log"; stop; exit 1
  fi
  display=":$(head -n 1 "$dir/number")"
  if [ "${3:-}" != --bare ] && command -v openbox >/dev/null; then
    # Its settings, cache and session files stay in DIR.
    DISPLAY=$display XDG_CONFIG_HOME=$dir XDG_CACHE_HOME=$dir XDG_DATA_HOME=$dir \
      openbox --sm-disable </dev/null >"$dir/openbox.log" 2>&1 &
    echo $! >>"$dir/pids"
    if command -v xprop >/dev/null && ! within 100 wmready "$display"; then
      echo "xserver: openbox did not start:"; cat "$dir/openbox.log"; stop; exit 1
    fi
  fi
  echo "$display" >"$dir/display"
  echo "xserver: Xvfb on $display$( [ "${3:-}" = --bare ] || echo ' with openbox')"
}

case "$what" in
  start) start "$@" ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop DIR [--bare]" >&2; exit 2 ;;
esac
