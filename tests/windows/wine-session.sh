#!/usr/bin/env bash
# The Wine session of the Windows tests: "start" makes the prefix ($WINEPREFIX, in the build folder), starts
# an X display for the windows' tests (Xvfb on a free display number, white, its number written to
# $WINEPREFIX/../x11-display), sets the prefix's registry for quick and reliable windows, and leaves the
# prefix's wineserver running, so that each test's Wine start is quick; "stop" ends that wineserver and the
# display.
set -euo pipefail
: "${WINEPREFIX:?set WINEPREFIX to the prefix of the tests}"
case "$WINEPREFIX" in
/*) ;;
*) echo "WINEPREFIX must be an absolute path (Wine refuses another): $WINEPREFIX" >&2; exit 2 ;;
esac
session_dir=$(dirname "$WINEPREFIX")
display_file="$session_dir/x11-display"
xvfb_pid_file="$session_dir/xvfb.pid"
case "${1:-}" in
start)
  mkdir -p "$WINEPREFIX"
  # A display a session before left running is ended first; a start that fails ends its own.
  if [ -f "$xvfb_pid_file" ]; then kill "$(cat "$xvfb_pid_file")" 2>/dev/null || true; fi
  trap 'status=$?; if [ $status -ne 0 ]; then kill "$(cat "$xvfb_pid_file")" 2>/dev/null || true; rm -f "$xvfb_pid_file"; fi' EXIT
  # A display of its own: -displayfd picks a free number and writes it; 2560 x 1440 holds the sample window at
  # 192 dpi. Its output nowhere, like the wineserver's below.
  rm -f "$display_file.number"
  Xvfb -displayfd 3 -nolisten tcp -wr -screen 0 2560x1440x24 3>"$display_file.number" </dev/null >/dev/null 2>&1 &
  echo $! >"$xvfb_pid_file"
  for _ in $(seq 300); do
    if grep -q . "$display_file.number" 2>/dev/null; then break; fi
    sleep 0.1
  done
  display_number=$(head -n1 "$display_file.number")
  rm -f "$display_file.number"
  if [ -z "$display_number" ]; then echo "Xvfb did not start" >&2; exit 1; fi
  echo ":$display_number" >"$display_file"
  export DISPLAY=":$display_number"
  # In the background, its output nowhere (a test's pipes would keep the test waiting for it); it stays up
  # a minute after its last client, should the stop never come.
  wineserver -p60 </dev/null >/dev/null 2>&1 &
  start=$SECONDS
  wineboot -i >/dev/null 2>&1
  # Without a window manager each hide would wait for one (2 s); the dpi starts at 96.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
  echo "Wine prefix ready in $((SECONDS - start)) s: $WINEPREFIX, display $DISPLAY"
  ;;
stop)
  wineserver -k || true
  if [ -f "$xvfb_pid_file" ]; then
    kill "$(cat "$xvfb_pid_file")" 2>/dev/null || true
    rm -f "$xvfb_pid_file" "$display_file"
  fi
  ;;
*)
  echo "usage: $0 start|stop" >&2
  exit 2
  ;;
esac
