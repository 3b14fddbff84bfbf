#!/usr/bin/env bash
# wine-on-display.sh ARGS...: wine with ARGS, on the X display of the Wine session of $WINEPREFIX (the one
# wine-session.sh started and named in x11-display beside the prefix). Whichever Wine process finds the
# session without a desktop makes one, on the display it has; made without a display, that desktop would
# show the windows of every later test nowhere. So every Wine process of the tests starts with the display,
# also those that open no window.
display_file="$(dirname "${WINEPREFIX:?set WINEPREFIX to the prefix of the tests}")/x11-display"
if [ -s "$display_file" ]; then
  DISPLAY="$(head -n1 "$display_file")"
  export DISPLAY
fi
exec wine "$@"
