#!/usr/bin/env bash
# A program that wine-run.sh starts as the first of its prefix's Wine session: nothing the
# session starts with it (the wineserver, the system processes) may hold the program's standard
# streams, or whoever waits for the end of the program's output (ctest) waits for the session's
# end, which other programs of the prefix may put off for as long as they run.
# Usage: wine-session-test.sh <the tests' Wine prefix> <scratch folder of this test's own>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$root/scripts/env.sh"
shared=${1:?the tests\' Wine prefix}
scratch=${2:?a scratch folder}

"$root/scripts/wine-prefix.sh" "$shared" unmanaged
# A session of its own, so that the program is its first: a prefix beside the shared one, with
# its drive and locale and copies of its registry and stamps (no update or first-run work).
prefix="$scratch/prefix"
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -d "$prefix" ] && WINEPREFIX="$prefix" "$ZELO_WINESERVER" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
rm -rf "$scratch"
mkdir -p "$prefix/dosdevices"
ln -s "$shared/drive_c" "$prefix/drive_c"
ln -s ../drive_c "$prefix/dosdevices/c:"
ln -s / "$prefix/dosdevices/z:"
[ -d "$shared/locale" ] && ln -s "$shared/locale" "$prefix/locale"
cp "$shared"/*.reg "$shared/.update-timestamp" "$shared/.zelo-ready" "$prefix/"
export WINEPREFIX="$prefix"
unset ZELO_WINE_UNMANAGED

# The program says it runs, then waits for a line.
mkfifo "$scratch/in" "$scratch/out"
"$root/scripts/wine-run.sh" "$prefix/drive_c/windows/system32/cmd.exe" /c "echo running& set /p line=" <"$scratch/in" >"$scratch/out" 2>"$scratch/err" &
program_pid=$!
exec 5>"$scratch/in" 6<"$scratch/out"
if ! IFS= read -r -t 600 said <&6 || [ "${said%$'\r'}" != running ]; then
  echo "the program did not start: ${said:-}" >&2
  cat "$scratch/err" >&2
  exit 1
fi

# The wineserver keeps copies of a program's streams while the program runs; what must not
# happen is that a process other than the program has them as its own standard streams.
held=0
for link in /proc/[0-9]*/fd/[012]; do
  target=$(readlink "$link" 2>/dev/null) || continue
  case "$target" in "$scratch/in" | "$scratch/out" | "$scratch/err") ;; *) continue ;; esac
  pid=${link#/proc/}
  pid=${pid%%/*}
  [ "$pid" = "$program_pid" ] && continue
  echo "process $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)) holds the program's ${target##*/}" >&2
  held=1
done

echo >&5
wait "$program_pid" || { echo "the program failed" >&2; exit 1; }
program_pid=
exit "$held"
