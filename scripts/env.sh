# Shared locations of the build scripts; sourced, not run.
ZELO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
: "${ZELO_CACHE:=${XDG_CACHE_HOME:-$HOME/.cache}/zelo-client}"
: "${ZELO_BUILD:=$ZELO_ROOT/build}"
# Debian installs the 64-bit loader only under /usr/lib/wine; the plain `wine` launcher
# picks the 32-bit loader, which this kernel cannot start by itself: the 32-bit tests run it
# through qemu-i386 (scripts/setup-wine32.sh).
: "${ZELO_WINE64:=/usr/lib/wine/wine64}"
: "${ZELO_WINE32:=/usr/lib/wine/wine}"
: "${ZELO_WINESERVER:=/usr/lib/wine/wineserver}"
# Which Wine a script runs: 64 (default) or 32, the emulated one of the shipped program.
: "${ZELO_WINE_BITS:=64}"
export ZELO_ROOT ZELO_CACHE ZELO_BUILD ZELO_WINE64 ZELO_WINE32 ZELO_WINESERVER ZELO_WINE_BITS

# Sets ZELO_WINE, WINEARCH and what the emulated 32-bit Wine needs, after ZELO_WINE_BITS.
# Under qemu a crash would start Wine's debugger, which cannot attach there and never
# ends: it is switched off, so a crashing program ends at once with its code. The trap
# number fix (scripts/wine32-trapfix.c) is preloaded through $LIB, so that 64-bit processes
# (qemu itself, the wineserver) load the 64-bit copy, which does nothing.
zelo_wine_env() {
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # The tests want a crash to end its program at once too, never to wait on a debugger.
  if [ -n "${ZELO_WINE_NO_DEBUGGER:-}" ]; then
    export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d"
  fi
  if [ "$ZELO_WINE_BITS" = 32 ]; then
    export ZELO_WINE="$ZELO_WINE32" WINEARCH=win32
    export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d"
    case "${LD_PRELOAD:-}" in
      *libzelo-trapfix.so*) ;;
      *) export LD_PRELOAD="$ZELO_CACHE/wine32/\$LIB/libzelo-trapfix.so${LD_PRELOAD:+ $LD_PRELOAD}" ;;
    esac
  else
    export ZELO_WINE="$ZELO_WINE64" WINEARCH=win64
  fi
}
