# Sourced: when no X display is set, starts a private Xvfb for this shell's run and
# stops it on exit. Windows under Wine cannot be created without a display.
#
# Xvfb picks the display number itself (-displayfd) and writes it once it accepts
# connections: two shells starting at once never share a server, so one shell's exit
# never takes away another's display.
zelo_ensure_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local fifo_dir n i
  fifo_dir=$(mktemp -d) || return 1
  mkfifo "$fifo_dir/display" || { rm -rf "$fifo_dir"; return 1; }
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
  ZELO_XVFB_PID=$!
  n=""
  # The read ends when Xvfb writes the number, or with nothing when it exits first.
  read -r -t 30 n <"$fifo_dir/display" || true
  rm -rf "$fifo_dir"
  if [ -n "$n" ] && kill -0 "$ZELO_XVFB_PID" 2>/dev/null; then
    for i in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    export DISPLAY=":$n"
    trap 'kill "$ZELO_XVFB_PID" 2>/dev/null || true' EXIT
    return 0
  fi
  kill "$ZELO_XVFB_PID" 2>/dev/null || true
  echo "cannot start Xvfb" >&2
  return 1
}
