#!/usr/bin/env bash
# Prepares this machine to run the 32-bit build's tests: the shipped program is 32-bit, and
# this kernel cannot execute 32-bit x86 code by itself, so Debian's 32-bit Wine runs through
# qemu's user-mode emulation. Idempotent; says on standard error whatever it changes on the
# machine:
#   - the i386 architecture is added to dpkg (for wine32:i386 and its libraries);
#   - on Debian 12 the release's backports suite is added to apt: qemu 7.2 of the release
#     fails while Wine makes a prefix, the backported qemu-user (10.x) works;
#   - packages: wine32:i386 (the version of the installed wine64), qemu-user, gcc-multilib;
#   - binfmt_misc is mounted if it is not, and an entry "zelo-i386" sends i386 ELF files to
#     /usr/bin/qemu-i386 (Debian registers no i386 handler on amd64). Such an entry lives
#     until the machine restarts; the next run of this script registers it again;
#   - the trap-number fix (wine32-trapfix.c) is built for both ELF classes into
#     $ZELO_CACHE/wine32/lib/<multiarch>/.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/package-lock.sh"

log() { printf '[setup] %s\n' "$*" >&2; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

apt_updated=
apt_update() {
  [ -n "$apt_updated" ] && return 0
  apt_get update -q >&2
  apt_updated=1
}

add_i386_architecture() {
  dpkg --print-foreign-architectures | grep -qx i386 && return 0
  log "machine change: dpkg --add-architecture i386 (32-bit Wine and its libraries)"
  dpkg_change --add-architecture i386
  apt_updated=
}

# qemu-user of Debian 12 itself (7.2) cannot run Wine; its backports suite has 10.x.
backports_suite() {
  local codename; codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ "$codename" = bookworm ] && echo bookworm-backports
  return 0
}

add_backports() {
  local suite=$1 list=/etc/apt/sources.list.d/zelo-backports.sources
  [ -z "$suite" ] && return 0
  if grep -rqs "$suite" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  log "machine change: apt suite $suite added ($list), used for qemu-user only"
  printf 'Types: deb\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suite" > "$list"
  apt_updated=
}

install_packages() {
  local suite=$1
  export DEBIAN_FRONTEND=noninteractive
  if ! installed qemu-user || ! qemu-i386 --version 2>/dev/null | grep -Eq 'version ([89]|[1-9][0-9])\.'; then
    apt_update
    log "machine change: installing qemu-user${suite:+ from $suite}"
    apt_get install -y -q --no-install-recommends ${suite:+-t "$suite"} qemu-user >&2
  fi
  local missing=()
  installed wine32:i386 || missing+=("wine32:i386")
  installed gcc-multilib || missing+=(gcc-multilib)
  if [ ${#missing[@]} -gt 0 ]; then
    apt_update
    log "machine change: installing ${missing[*]}"
    apt_get install -y -q --no-install-recommends "${missing[@]}" >&2
  fi
}

register_binfmt() {
  local dir=/proc/sys/fs/binfmt_misc
  if [ ! -e "$dir/register" ]; then
    log "machine change: mounting binfmt_misc on $dir"
    mount -t binfmt_misc binfmt_misc "$dir"
  fi
  [ -e "$dir/zelo-i386" ] && return 0
  log "machine change: binfmt_misc entry zelo-i386 sends i386 ELF programs to /usr/bin/qemu-i386"
  # ELF, 32-bit, little-endian, an executable or a shared object, machine 3 (i386).
  printf '%s' ':zelo-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:' \
    > "$dir/register"
}

build_trapfix() {
  local out="$ZELO_CACHE/wine32" src="$here/wine32-trapfix.c"
  local stamp; stamp="$out/.trapfix-$(sha256sum "$src" | cut -c1-16)"
  [ -f "$stamp" ] && return 0
  log "building the trap-number fix of the emulated 32-bit Wine"
  rm -rf "$out"
  mkdir -p "$out/lib/i386-linux-gnu" "$out/lib/x86_64-linux-gnu"
  gcc -m32 -O2 -Wall -shared -fPIC -o "$out/lib/i386-linux-gnu/libzelo-trapfix.so" "$src" -ldl
  gcc -O2 -Wall -shared -fPIC -o "$out/lib/x86_64-linux-gnu/libzelo-trapfix.so" "$src"
  touch "$stamp"
}

# A 32-bit program that must run: proves the whole chain before any test relies on it.
check_emulation() {
  local probe="$ZELO_CACHE/wine32/probe"
  [ -x "$probe" ] || { printf 'int main(void){return 0;}\n' | gcc -m32 -x c -o "$probe" -; }
  "$probe" || { log "32-bit programs still cannot run here (binfmt_misc, qemu-i386)"; exit 1; }
}

main() {
  local suite; suite=$(backports_suite)
  add_i386_architecture
  add_backports "$suite"
  install_packages "$suite"
  register_binfmt
  build_trapfix
  check_emulation
}

main "$@"
