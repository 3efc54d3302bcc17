#!/usr/bin/env bash
# Stops the stand-in that start.sh started with the same STATE_FOLDER (by its own pid).
set -euo pipefail
state=${1:?usage: stop.sh STATE_FOLDER}
pidfile="$state/standin.pid"
[ -f "$pidfile" ] || exit 0
pid=$(cat "$pidfile")
if kill -0 "$pid" 2>/dev/null && grep -q standin.py "/proc/$pid/cmdline" 2>/dev/null; then
  kill "$pid"
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
fi
rm -f "$pidfile" "$state/ports.json"
