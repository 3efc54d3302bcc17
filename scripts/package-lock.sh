# Sourced by the set-up scripts: the package manager is used by one process at a time, and
# another install (a second set-up, the system's own updates) may hold its lock. The set-up
# then waits for it, saying so on standard error, instead of failing at once; after
# ZELO_PACKAGE_LOCK_WAIT seconds (default 300) it gives up with an error.

: "${ZELO_PACKAGE_LOCK_WAIT:=300}"

# The locks of dpkg and apt: the front end's, dpkg's own, the package lists' and the
# downloaded archives'.
package_lock_files=(
  /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock
  /var/lib/apt/lists/lock /var/cache/apt/archives/lock
)

# Whether another process holds one of the locks now. dpkg and apt take them with fcntl();
# a lock taken with flock() counts as well. The check takes no lock of fcntl()'s kind, so
# it never makes an install that starts at that moment fail.
package_lock_held() {
  # A machine without Python yet (a first set-up installs it) leaves the wait to apt.
  command -v python3 >/dev/null 2>&1 || return 1
  python3 - "${package_lock_files[@]}" <<'PY'
import fcntl, os, struct, sys

def held(path):
    try:
        fd = os.open(path, os.O_RDONLY)
    except OSError:
        return False
    try:
        probe = struct.pack("hhqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
        answer = struct.unpack("hhqqi4x", fcntl.fcntl(fd, fcntl.F_GETLK, probe))
        if answer[0] != fcntl.F_UNLCK:
            return True
        try:
            fcntl.flock(fd, fcntl.LOCK_SH | fcntl.LOCK_NB)
        except BlockingIOError:
            return True
        return False
    finally:
        os.close(fd)

sys.exit(0 if any(held(p) for p in sys.argv[1:]) else 1)
PY
}

# Waits until no other process holds the package manager's locks; 1 when they stay held
# past the wait. Sets package_lock_left to the seconds of the wait that remain.
wait_for_package_lock() {
  local start=$SECONDS told=
  while package_lock_held; do
    if [ -z "$told" ]; then
      printf "[setup] waiting for the package manager's lock (another install holds it), at most %s s…\n" \
        "$ZELO_PACKAGE_LOCK_WAIT" >&2
      told=1
    fi
    if [ $((SECONDS - start)) -ge "$ZELO_PACKAGE_LOCK_WAIT" ]; then
      printf "[setup] the package manager's lock is still held after %s s; try again once the other install ends\n" \
        "$ZELO_PACKAGE_LOCK_WAIT" >&2
      return 1
    fi
    sleep 1
  done
  [ -n "$told" ] && printf "[setup] the package manager's lock is free\n" >&2
  package_lock_left=$((ZELO_PACKAGE_LOCK_WAIT - (SECONDS - start)))
  [ "$package_lock_left" -ge 1 ] || package_lock_left=1
  return 0
}

# apt-get once the locks are free; apt itself waits the rest of the time for the lock of
# dpkg's front end, should another install take it between the check and the call.
apt_get() {
  wait_for_package_lock || return 1
  apt-get -o DPkg::Lock::Timeout="$package_lock_left" "$@"
}

# dpkg changing its own state (an added architecture) once the locks are free.
dpkg_change() {
  wait_for_package_lock || return 1
  dpkg "$@"
}
