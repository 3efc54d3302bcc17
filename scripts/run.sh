#!/usr/bin/env bash
# The README's run command: installs what is missing, builds the 64-bit program and starts
# it under Wine from its staged folder against the stand-in service on loopback.
# Without a display it starts its own Xvfb and keeps a picture of that virtual screen in
# a PNG file (named when it starts, refreshed every 1.5 s); Ctrl+C ends the program, the
# stand-in and the display.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/xvfb.sh"
"$here/setup.sh" x86_64-w64-mingw32
# Only what the program needs: the test programs and benches are left to the test command.
(cd "$ZELO_ROOT" && cmake --preset x86_64 -DZELO_CACHE="$ZELO_CACHE" >/dev/null \
  && cmake --build --preset x86_64 --target zelo_client)
stage="$ZELO_BUILD/x86_64/stage"
own_display=
[ -z "${DISPLAY:-}" ] && own_display=1
# The private Xvfb has no window manager: Wine must place, size and maximise the windows
# itself there, which its own prefix says.
if [ -n "$own_display" ]; then
  export WINEPREFIX="$ZELO_BUILD/x86_64/wineprefix-xvfb"
  "$here/wine-prefix.sh" "$WINEPREFIX" unmanaged
else
  export WINEPREFIX="$ZELO_BUILD/x86_64/wineprefix"
  "$here/wine-prefix.sh" "$WINEPREFIX"
fi
zelo_ensure_display

standin_state="$ZELO_BUILD/x86_64/standin-run"
program_pid=
shooter_pid=
cleanup() {
  trap - EXIT INT TERM
  [ -n "$shooter_pid" ] && kill "$shooter_pid" 2>/dev/null || true
  if [ -n "$program_pid" ]; then
    # The program, then whatever Wine still runs in this prefix.
    kill "$program_pid" 2>/dev/null || true
  fi
  WINEPREFIX="$WINEPREFIX" "$ZELO_WINESERVER" -k 2>/dev/null || true
  "$ZELO_ROOT/tools/standin/stop.sh" "$standin_state" >/dev/null 2>&1 || true
  [ -n "${ZELO_XVFB_PID:-}" ] && kill "$ZELO_XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The stand-in service, trusted through the set-up's test CA; the program finds it
# through SYS\SET\QRN.ini, so nothing in the program itself points at it.
ZELO_STANDIN_CA="$ZELO_CACHE/testca" "$ZELO_ROOT/tools/standin/start.sh" "$standin_state" >/dev/null
read -r port feedback upload < <(python3 -c 'import json,sys; p=json.load(open(sys.argv[1])); print(p["https"], p["feedback"], p["upload"])' "$standin_state/ports.json")
printf '[SYS]\r\nQRN=https://127.0.0.1:%s\r\n[FEEDBACK]\r\nReport=http://127.0.0.1:%s\r\nUpload=http://127.0.0.1:%s\r\n' \
  "$port" "$feedback" "$upload" > "$stage/SYS/SET/QRN.ini"

if [ -n "$own_display" ]; then
  shot="$ZELO_BUILD/x86_64/screen.png"
  (
    while sleep 1.5; do
      python3 "$here/screenshot.py" "$shot" 2>/dev/null || true
    done
  ) &
  shooter_pid=$!
  echo "Kestrava runs on the virtual display $DISPLAY; its picture is kept in $shot. Ctrl+C ends it." >&2
else
  echo "Kestrava runs on display $DISPLAY (stand-in service on https://127.0.0.1:$port); close its window to end." >&2
fi
# The stage trusts the public roots alone; this run names the stand-in's test CA to the
# program as a second bundle.
export ZELO_EXTRA_CA_BUNDLE="Z:$(printf '%s' "$ZELO_CACHE/testca/ca.crt" | tr / '\\')"
cd "$stage"
ZELO_STAGE="$stage" "$here/wine-run.sh" "$stage/Kestrava.exe" "$@" &
program_pid=$!
wait "$program_pid" || true
program_pid=
