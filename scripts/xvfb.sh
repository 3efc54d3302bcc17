# Sourced: when no X display is set, starts a private Xvfb for this shell's run and
# stops it on exit. Windows under Wine cannot be created without a display.
zelo_ensure_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    ZELO_XVFB_PID=$!
    local i
    for i in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if kill -0 "$ZELO_XVFB_PID" 2>/dev/null; then
      export DISPLAY=":$n"
      trap 'kill "$ZELO_XVFB_PID" 2>/dev/null || true' EXIT
      return 0
    fi
  done
  echo "cannot start Xvfb" >&2
  return 1
}
