#!/usr/bin/env bash
# The README's run command: installs what is missing, builds the 64-bit program and starts
# it under Wine from its staged folder (on a private Xvfb when no display is set).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/xvfb.sh"
"$here/setup.sh" x86_64-w64-mingw32
"$here/build.sh" x86_64
stage="$ZELO_BUILD/x86_64/stage"
export WINEPREFIX="$ZELO_BUILD/x86_64/wineprefix"
"$here/wine-prefix.sh" "$WINEPREFIX"
zelo_ensure_display

# The stand-in service on loopback, trusted through the set-up's test CA; the program
# finds it through SYS\SET\QRN.ini, so nothing in the program itself points at it.
standin_state="$ZELO_BUILD/x86_64/standin-run"
ZELO_STANDIN_CA="$ZELO_CACHE/testca" "$ZELO_ROOT/tools/standin/start.sh" "$standin_state" >/dev/null
trap '"$ZELO_ROOT/tools/standin/stop.sh" "$standin_state" >/dev/null 2>&1 || true; kill "${ZELO_XVFB_PID:-}" 2>/dev/null || true' EXIT
port=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["https"])' "$standin_state/ports.json")
printf '[SYS]\r\nQRN=https://127.0.0.1:%s\r\n' "$port" > "$stage/SYS/SET/QRN.ini"

echo "Kestrava runs on display $DISPLAY (stand-in service on https://127.0.0.1:$port); close its window to end." >&2
cd "$stage"
ZELO_STAGE="$stage" "$here/wine-run.sh" "$stage/Kestrava.exe" "$@"
