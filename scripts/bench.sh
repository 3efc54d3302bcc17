#!/usr/bin/env bash
# Builds the 64-bit tree and runs every benchmark program (or those whose names contain $1)
# under Wine, on a private Xvfb when no display is set. Each prints its own ratios.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/xvfb.sh"
"$here/setup.sh" x86_64-w64-mingw32
"$here/build.sh" x86_64
# The benches run on their own copy of the stage, as the tests do: the start-up bench writes
# its settings and accepts the agreement there, and the stage a user runs stays as built.
export ZELO_STAGE="$ZELO_BUILD/x86_64/bench-stage"
cmake -DMODE=copy -DSTAGE="$ZELO_BUILD/x86_64/stage" -DCOPY="$ZELO_STAGE" -P "$ZELO_ROOT/cmake/ZeloTestStage.cmake"
# A private Xvfb has no window manager: Wine then waits for one (2 s at every hide and
# destroy of a managed window), which no desktop does; its windows are unmanaged there.
if [ -z "${DISPLAY:-}" ]; then
  export WINEPREFIX="$ZELO_BUILD/x86_64/wineprefix-xvfb" ZELO_WINE_UNMANAGED=1
  "$here/wine-prefix.sh" "$WINEPREFIX" unmanaged
else
  export WINEPREFIX="$ZELO_BUILD/x86_64/wineprefix"
  "$here/wine-prefix.sh" "$WINEPREFIX"
fi
zelo_ensure_display
# The program's start-up bench and the web view's pictures talk to the stand-in service on loopback.
standin_wanted=
for name in bench_app_startup bench_wke; do
  case "$name" in *"${1:-}"*) standin_wanted=1 ;; esac
done
if [ -n "$standin_wanted" ]; then
  standin_state="$ZELO_BUILD/x86_64/standin-bench"
  ZELO_STANDIN_CA="$ZELO_CACHE/testca" "$ZELO_ROOT/tools/standin/start.sh" "$standin_state" >/dev/null
  trap '"$ZELO_ROOT/tools/standin/stop.sh" "$standin_state" >/dev/null 2>&1 || true; kill "${ZELO_XVFB_PID:-}" 2>/dev/null || true' EXIT
  port=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["https"])' "$standin_state/ports.json")
  printf '[SYS]\r\nQRN=https://127.0.0.1:%s\r\n' "$port" > "$ZELO_STAGE/SYS/SET/QRN.ini"
  export ZELO_EXTRA_CA_BUNDLE="Z:$(printf '%s' "$ZELO_CACHE/testca/ca.crt" | tr / '\\')"
  # The web view trusts the CA bundle beside its program: the benches' own, with the test CA.
  cat "$ZELO_STAGE/curl-ca-bundle.crt" "$ZELO_CACHE/testca/ca.crt" > "$ZELO_BUILD/x86_64/bench-bin/curl-ca-bundle.crt"
  export ZELO_BENCH_STANDIN_PORTS="Z:$(printf '%s' "$standin_state/ports.json" | tr / '\\')"
fi
for exe in "$ZELO_BUILD/x86_64/bench-bin"/*.exe; do
  [ -e "$exe" ] || continue
  case "$(basename "$exe")" in *"${1:-}"*) ;; *) continue ;; esac
  echo "== $(basename "$exe" .exe)"
  (cd "$(dirname "$exe")" && "$here/wine-run.sh" "$exe")
done
