# Shared locations of the build scripts; sourced, not run.
ZELO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
: "${ZELO_CACHE:=${XDG_CACHE_HOME:-$HOME/.cache}/zelo-client}"
: "${ZELO_BUILD:=$ZELO_ROOT/build}"
# Debian installs the 64-bit loader only under /usr/lib/wine; the plain `wine` launcher
# would pick a 32-bit loader that cannot start on this kernel.
: "${ZELO_WINE:=/usr/lib/wine/wine64}"
: "${ZELO_WINESERVER:=/usr/lib/wine/wineserver}"
export ZELO_ROOT ZELO_CACHE ZELO_BUILD ZELO_WINE ZELO_WINESERVER
