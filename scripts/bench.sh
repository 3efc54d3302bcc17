#!/usr/bin/env bash
# Builds the 64-bit tree and runs every benchmark program (or those whose names contain $1)
# under Wine, on a private Xvfb when no display is set. Each prints its own ratios.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/xvfb.sh"
"$here/setup.sh" x86_64-w64-mingw32
"$here/build.sh" x86_64
export WINEPREFIX="$ZELO_BUILD/x86_64/wineprefix" ZELO_STAGE="$ZELO_BUILD/x86_64/stage"
"$here/wine-prefix.sh" "$WINEPREFIX"
zelo_ensure_display
for exe in "$ZELO_BUILD/x86_64/bench-bin"/*.exe; do
  [ -e "$exe" ] || continue
  case "$(basename "$exe")" in *"${1:-}"*) ;; *) continue ;; esac
  echo "== $(basename "$exe" .exe)"
  (cd "$(dirname "$exe")" && "$here/wine-run.sh" "$exe")
done
