#!/usr/bin/env bash
# Configures and builds the given presets (default: both triples).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ZELO_ROOT"
presets=("$@"); [ ${#presets[@]} -eq 0 ] && presets=(x86_64 i686)
for p in "${presets[@]}"; do
  cmake --preset "$p" -DZELO_CACHE="$ZELO_CACHE" >/dev/null
  cmake --build --preset "$p"
done
