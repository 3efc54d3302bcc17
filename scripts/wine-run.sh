#!/usr/bin/env bash
# Runs a Windows program of the build under its private Wine prefix, with the staged
# program folder on the DLL search path. Exit code is the program's. ZELO_WINE_BITS=32
# runs it under the emulated 32-bit Wine (the prefix must then be a 32-bit one).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"
: "${WINEPREFIX:=$ZELO_BUILD/x86_64/wineprefix}"
export WINEPREFIX
zelo_wine_env
"$ZELO_ROOT/scripts/wine-prefix.sh" "$WINEPREFIX" ${ZELO_WINE_UNMANAGED:+unmanaged}
# A prefix that carries its own locale (the tests': Traditional Chinese, code page 950) runs in it.
if [ -f "$WINEPREFIX/locale/.zelo-ready" ]; then
  export LOCPATH="$WINEPREFIX/locale" LANG=zh_TW.UTF-8
  unset LC_ALL
fi
if [ -n "${ZELO_STAGE:-}" ]; then
  export WINEPATH="Z:${ZELO_STAGE//\//\\}"
fi
exec "$ZELO_WINE" "$@"
