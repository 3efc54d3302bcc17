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
# The program that starts a prefix's Wine session hands its standard error to the wineserver and
# to the system processes wineboot starts (services, the desktop), which hold it until the
# session ends. Whoever waits for the program's output to end (ctest does) then waits for the
# session too: beside other programs of the prefix, for as long as any of them runs. Wine's
# launcher also ends a session the moment its last program ends, so each program that finds
# none starts one. The session is started here instead, with no output of the program's, one
# starter at a time, and kept a minute past its last program; a program finds it running.
start_session() {
  exec 8>"$WINEPREFIX.session.lock"
  flock 8
  # Fails when a wineserver of the prefix runs already; what starts here must not keep the lock.
  if "$ZELO_WINESERVER" -p60 </dev/null >/dev/null 2>&1 8>&-; then
    "$ZELO_WINE" cmd.exe /c exit </dev/null >/dev/null 2>&1 8>&- || true
  fi
  exec 8>&-
}
start_session
exec "$ZELO_WINE" "$@"
