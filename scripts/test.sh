#!/usr/bin/env bash
# The README's test command: installs what is missing, builds both triples, runs every test
# program of the 64-bit build under Wine, then the 32-bit build's under the emulated 32-bit
# Wine (on a private Xvfb when no display is set). It fails when either run fails.
# Arguments go to both ctest runs.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/xvfb.sh"
"$here/setup.sh"
"$here/build.sh" x86_64 i686
"$here/wine-prefix.sh" "$ZELO_BUILD/x86_64/wineprefix-tests" unmanaged
ZELO_WINE_BITS=32 "$here/wine-prefix.sh" "$ZELO_BUILD/i686/wineprefix-tests" unmanaged
zelo_ensure_display
cd "$ZELO_ROOT"
# The tests' stand-in service signs with the set-up's test CA, which only the tests' copy of
# the stage trusts (the first test adds it to the copy's CA bundle), so the end-to-end test
# runs the stage's program as it is; the last test checks that the stage itself is as the
# build made it and trusts no test CA.
export ZELO_STANDIN_CA="$ZELO_CACHE/testca"
status=0
echo "== 64-bit build (x86_64) under Wine" >&2
ctest --preset x86_64 -j "$(nproc)" "$@" || status=1
echo "== 32-bit build (i686, the shipped program) under the emulated 32-bit Wine" >&2
ctest --preset i686 -j "$(nproc)" "$@" || status=1
exit "$status"
