#!/usr/bin/env bash
# Creates the private Wine prefix given as $1 (default: inside the build tree) once,
# and maps the Windows font families the skins ask for onto the installed fonts. With
# "unmanaged" as $2 (the tests' prefix) Wine leaves its windows to no window manager: none
# runs on the tests' virtual display, and Wine would wait two seconds for one each time a
# framed window is hidden or destroyed.
# The tests' prefix also runs as a Traditional Chinese Windows (ANSI code page 950), as the
# program's users do: Wine takes the code page from the Unix locale, so a zh_TW.UTF-8
# locale is compiled into "$prefix/locale", which wine-run.sh hands to Wine (LOCPATH).
# With ZELO_WINE_BITS=32 the prefix is a 32-bit one, made by the emulated 32-bit Wine.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"
prefix=${1:-$ZELO_BUILD/wineprefix}
mode=${2:-}
stamp="$prefix/.zelo-ready"
locale_dir="$prefix/locale"
locale_wanted() { [ "$mode" = unmanaged ] && [ ! -f "$locale_dir/.zelo-ready" ]; }
[ -f "$stamp" ] && ! locale_wanted && exit 0
mkdir -p "$prefix"
# Parallel test runs may all arrive here first: one creates the prefix, the others wait.
exec 9>"$prefix.lock"
flock 9
if locale_wanted; then
  rm -rf "$locale_dir"
  mkdir -p "$locale_dir"
  if localedef -i zh_TW -f UTF-8 "$locale_dir/zh_TW.UTF-8" >/dev/null 2>&1 \
      || [ -f "$locale_dir/zh_TW.UTF-8/LC_CTYPE" ]; then
    touch "$locale_dir/.zelo-ready"
  else
    rm -rf "$locale_dir"
    echo "wine-prefix.sh: cannot compile the zh_TW.UTF-8 locale (localedef, package locales);" \
      "the tests run with the default code page" >&2
  fi
fi
[ -f "$stamp" ] && exit 0
export WINEPREFIX="$prefix"
zelo_wine_env
"$ZELO_WINE" wineboot --init >/dev/null 2>&1 || true
reg="$prefix/fonts.reg"
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  for f in "微軟正黑體" "Microsoft JhengHei" "新細明體" "PMingLiU" "細明體" "MingLiU" "宋体" "SimSun" "Segoe UI" "Arial" "Verdana"; do
    printf '"%s"="WenQuanYi Micro Hei"\r\n' "$f"
  done
  if [ "$mode" = unmanaged ]; then
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n'
  fi
} | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$reg"
"$ZELO_WINE" regedit /S "$(WINEPREFIX="$prefix" "$ZELO_WINE" winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1
"$ZELO_WINESERVER" -w
# The wineserver writes the registry when it ends: without it, Wine made no prefix.
if [ ! -f "$prefix/system.reg" ]; then
  echo "wine-prefix.sh: $ZELO_WINE could not make the prefix $prefix" >&2
  exit 1
fi
touch "$stamp"
