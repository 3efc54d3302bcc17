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
echo "Kestrava runs on display $DISPLAY; close its window to end." >&2
cd "$stage"
ZELO_STAGE="$stage" "$here/wine-run.sh" "$stage/Kestrava.exe" "$@"
