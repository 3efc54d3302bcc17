#!/usr/bin/env bash
# Prepares this machine to build and test the client: Debian packages, the cross-built
# libraries (OpenSSL, libcurl, pugixml, GoogleTest, gumbo, litehtml) for both Windows
# triples, and the header folders of the header-only libraries. Idempotent; everything
# built is cached outside the repository under $ZELO_CACHE, keyed by triple and version.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/package-lock.sh"

log() { printf '[setup] %s\n' "$*" >&2; }

apt_packages=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  gcc-mingw-w64-x86-64-posix gcc-mingw-w64-i686-posix mingw-w64-tools
  wine64 xvfb xauth x11-utils x11-apps fonts-wqy-microhei fonts-wine
  libz-mingw-w64-dev rapidjson-dev libboost-dev googletest
  openssl cmake ninja-build make perl python3 dpkg-dev xz-utils util-linux locales patch
)

install_packages() {
  local missing=()
  for p in "${apt_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_get update -q
  apt_get install -y -q --no-install-recommends "${missing[@]}"
}

# Debian's source packages need a deb-src entry for the release the machine runs.
enable_sources() {
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    log "enabling deb-src"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > /etc/apt/sources.list.d/zelo-src.sources
    else
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/zelo-src.list
    fi
    apt_get update -q >&2
  fi
}

orig_tarball() { ls "$1"/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n 1; }

# Downloads a Debian source package once; prints the folder holding its files. Only the
# upstream tarball is used, so a mirror that lacks the .dsc or the Debian diff of a
# security update is tolerated; failing that, the release's own version is taken.
fetch_source() {
  local pkg=$1 dir="$ZELO_CACHE/src/$1"
  if [ -z "$(orig_tarball "$dir")" ]; then
    enable_sources
    mkdir -p "$dir"; chmod 777 "$dir"
    local suite; suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    (cd "$dir" && { apt_get source --download-only -q "$pkg" >&2 || true; })
    if [ -z "$(orig_tarball "$dir")" ]; then
      (cd "$dir" && apt_get source --download-only -q "$pkg/$suite" >&2 || true)
    fi
    [ -n "$(orig_tarball "$dir")" ] || { log "cannot fetch the source of $pkg"; exit 1; }
  fi
  echo "$dir"
}

# Unpacks the upstream tarball of a fetched source package into a fresh build folder.
unpack_source() {
  local srcdir=$1 dest=$2
  rm -rf "$dest"; mkdir -p "$dest"
  local orig; orig=$(orig_tarball "$srcdir")
  tar -xf "$orig" -C "$dest" --strip-components=1
}

source_version() { basename "$(orig_tarball "$1")" | sed 's/^[^_]*_\(.*\)\.orig\.tar\..*/\1/'; }

# Our own changes to litehtml and gumbo: scripts/patches/<name>/*.patch, applied in the order of
# their names; each file says at its top why it is needed. The two libraries are built into a
# folder named after the series (web_series_id; cmake/ZeloDeps.cmake computes the same name), so
# that trees with different series share the cache without overwriting each other's build.
patch_dir() { echo "$ZELO_ROOT/scripts/patches/$1"; }
web_series_id() {
  local files; files=$(LC_ALL=C ls "$(patch_dir gumbo)"/*.patch "$(patch_dir litehtml)"/*.patch 2>/dev/null || true)
  if [ -n "$files" ]; then
    # shellcheck disable=SC2086
    cat $files | sha256sum | cut -c1-12
  else
    echo none
  fi
}
apply_patches() {
  local name=$1 tree=$2 dir p; dir=$(patch_dir "$name")
  compgen -G "$dir/*.patch" >/dev/null || return 0
  for p in "$dir"/*.patch; do
    log "patching $name: $(basename "$p")"
    patch -d "$tree" -p1 --forward --batch --quiet < "$p" \
      || { log "$(basename "$p") does not apply to $name"; exit 1; }
  done
}

build_openssl() {
  local triple=$1 prefix=$2 srcdir ver
  srcdir=$(fetch_source openssl); ver=$(source_version "$srcdir")
  local stamp="$prefix/.openssl-$ver"
  [ -f "$stamp" ] && return 0
  log "building OpenSSL $ver for $triple"
  local b="$ZELO_CACHE/build/$triple/openssl"
  unpack_source "$srcdir" "$b"
  local target=mingw64; [ "$triple" = i686-w64-mingw32 ] && target=mingw
  (cd "$b" && ./Configure "$target" --cross-compile-prefix="$triple-" --prefix="$prefix" \
      --libdir=lib no-tests shared >/dev/null \
   && make -j"$(nproc)" build_libs >/dev/null && make install_dev install_runtime_libs >/dev/null)
  rm -rf "$b"; touch "$stamp"
}

# Configures, builds and installs a CMake project for a triple into its prefix.
cmake_cross_install() {
  local src=$1 out=$2 triple=$3 prefix=$4; shift 4
  cmake -S "$src" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ZELO_ROOT/cmake/toolchain-$triple.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
  cmake --build "$out" >/dev/null
  cmake --install "$out" >/dev/null
}

build_curl() {
  local triple=$1 prefix=$2 srcdir ver
  srcdir=$(fetch_source curl); ver=$(source_version "$srcdir")
  local stamp="$prefix/.curl-$ver"
  [ -f "$stamp" ] && return 0
  log "building libcurl $ver for $triple"
  local b="$ZELO_CACHE/build/$triple/curl"
  unpack_source "$srcdir" "$b"
  cmake_cross_install "$b" "$b/out" "$triple" "$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="/usr/$triple;$prefix" \
    -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
    -DCURL_USE_OPENSSL=ON -DOPENSSL_ROOT_DIR="$prefix" -DCURL_ZLIB=ON \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DCURL_DISABLE_LDAP=ON \
    -DENABLE_MANUAL=OFF
  rm -rf "$b"; touch "$stamp"
}

build_pugixml() {
  local triple=$1 prefix=$2 srcdir ver
  srcdir=$(fetch_source pugixml); ver=$(source_version "$srcdir")
  local stamp="$prefix/.pugixml-$ver"
  [ -f "$stamp" ] && return 0
  log "building pugixml $ver (wide characters) for $triple"
  local b="$ZELO_CACHE/build/$triple/pugixml"
  unpack_source "$srcdir" "$b"
  # The framework's XML layer is wide-character throughout; pugixml must agree.
  cmake_cross_install "$b" "$b/out" "$triple" "$prefix" \
    -DBUILD_SHARED_LIBS=ON -DPUGIXML_WCHAR_MODE=ON -DPUGIXML_BUILD_TESTS=OFF
  rm -rf "$b"; touch "$stamp"
}

# Sources that this machine's release does not carry are taken from the Debian pool at a
# pinned version; the download is checked against its SHA-256 before it is used.
debian_pool=http://deb.debian.org/debian/pool/main
fetch_pinned() {
  local pkg=$1 path=$2 sha=$3 dir="$ZELO_CACHE/src/$1"
  local file="$dir/$(basename "$path")"
  if [ ! -f "$file" ] || ! echo "$sha  $file" | sha256sum -c --status; then
    mkdir -p "$dir"; rm -f "$dir"/*.orig.tar.*
    log "fetching $(basename "$path")"
    curl -fsSL -o "$file.part" "$debian_pool/$path"
    echo "$sha  $file.part" | sha256sum -c --status \
      || { rm -f "$file.part"; log "$(basename "$path"): checksum mismatch"; exit 1; }
    mv "$file.part" "$file"
  fi
  echo "$dir"
}

# gumbo ships only autotools files; its few C sources are compiled straight into a static
# library, which is all litehtml needs.
build_gumbo() {
  local triple=$1 prefix=$2 srcdir ver
  srcdir=$(fetch_pinned gumbo-parser g/gumbo-parser/gumbo-parser_0.13.0+dfsg.orig.tar.xz \
    1d01316617df9cefcd3f43235b519f606a5465a526a768734714fcc51ccb79e4); ver=$(source_version "$srcdir")
  local stamp="$prefix/.gumbo-$ver"
  [ -f "$stamp" ] && return 0
  log "building gumbo $ver for $triple"
  local b="$ZELO_CACHE/build/$triple/gumbo-$(basename "$prefix")"
  unpack_source "$srcdir" "$b"
  apply_patches gumbo "$b"
  (cd "$b/src" && for c in *.c; do "$triple-gcc" -O2 -std=gnu99 -c "$c" -o "${c%.c}.o"; done \
   && "$triple-ar" rcs libgumbo.a ./*.o)
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$b/src/libgumbo.a" "$prefix/lib/"
  cp "$b/src/gumbo.h" "$b/src/tag_enum.h" "$prefix/include/"
  rm -rf "$b"; touch "$stamp"
}

# litehtml against the gumbo built above, as Debian builds it (EXTERNAL_GUMBO).
build_litehtml() {
  local triple=$1 prefix=$2 srcdir ver
  srcdir=$(fetch_pinned litehtml l/litehtml/litehtml_0.9.orig.tar.gz \
    c7d2bff0a300961aec2dbc347a1f8211737addc20fcba95f1058bb8893867642); ver=$(source_version "$srcdir")
  local stamp="$prefix/.litehtml-$ver"
  [ -f "$stamp" ] && return 0
  log "building litehtml $ver for $triple"
  local b="$ZELO_CACHE/build/$triple/litehtml-$(basename "$prefix")"
  unpack_source "$srcdir" "$b"
  apply_patches litehtml "$b"
  cmake_cross_install "$b" "$b/out" "$triple" "$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DEXTERNAL_GUMBO=ON -DLITEHTML_BUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="-I$prefix/include" -DCMAKE_C_FLAGS="-I$prefix/include"
  rm -rf "$b"; touch "$stamp"
}

build_gtest() {
  local triple=$1 prefix=$2 ver
  ver=$(dpkg-query -W -f='${Version}' googletest)
  local stamp="$prefix/.googletest-$ver"
  [ -f "$stamp" ] && return 0
  log "building GoogleTest $ver for $triple"
  local b="$ZELO_CACHE/build/$triple/googletest"
  rm -rf "$b"
  cmake_cross_install /usr/src/googletest "$b" "$triple" "$prefix" -DBUILD_SHARED_LIBS=OFF
  rm -rf "$b"; touch "$stamp"
}

# Only the two header folders of Boost and RapidJSON are shown to the cross compiler:
# the rest of /usr/include is glibc's and breaks a Windows build.
link_header_only() {
  local inc="$ZELO_CACHE/include"
  mkdir -p "$inc"
  ln -sfn /usr/include/boost "$inc/boost"
  ln -sfn /usr/include/rapidjson "$inc/rapidjson"
}

main() {
  install_packages
  mkdir -p "$ZELO_CACHE"
  link_header_only
  # The local test CA of the stand-in service; the build adds it to the stage's CA bundle.
  "$ZELO_ROOT/tools/standin/make-ca.sh" "$ZELO_CACHE/testca" >/dev/null
  local triples=("$@")
  [ ${#triples[@]} -eq 0 ] && triples=(x86_64-w64-mingw32 i686-w64-mingw32)
  for t in "${triples[@]}"; do
    local prefix="$ZELO_CACHE/deps/$t"
    mkdir -p "$prefix"
    build_openssl "$t" "$prefix"
    build_curl "$t" "$prefix"
    build_pugixml "$t" "$prefix"
    build_gtest "$t" "$prefix"
    # Earlier set-ups built them into the triple's own folder, where its headers would shadow
    # the patched ones.
    rm -rf "$prefix/include/litehtml" "$prefix/include/litehtml.h" "$prefix/include/gumbo.h" \
      "$prefix/include/tag_enum.h" "$prefix/lib/liblitehtml.a" "$prefix/lib/libgumbo.a" \
      "$prefix/lib/cmake/litehtml" "$prefix"/.gumbo-* "$prefix"/.litehtml-*
    # Two trees set up at once with the same series build it once.
    local web="$prefix/web/$(web_series_id)"
    mkdir -p "$web"
    (
      flock 9
      build_gumbo "$t" "$web"
      build_litehtml "$t" "$web"
    ) 9>"$web/.lock"
  done
  # The 32-bit build's tests run under the emulated 32-bit Wine.
  case " ${triples[*]} " in
    *" i686-w64-mingw32 "*) "$here/setup-wine32.sh" ;;
  esac
}

main "$@"
