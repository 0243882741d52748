#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, making the prefix on first use.
#   wine-run.sh PREFIX program.exe [args...]
# Used as CMake's cross-compiling emulator, so every cross-built test runs through it. A new prefix
# is a copy of the template that scripts/setup.sh made (making one from scratch takes minutes here).
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/env.sh"
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
# Never offer to install Wine's .NET or browser add-ons.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export WINEARCH=win64

# Whether a file is a PE image for x86-64: machine 0x8664 right after the "PE\0\0" signature.
is_64bit_pe() {
  [ -f "$1" ] || return 1
  local offset machine
  offset=$(od -An -t u4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$offset" ] || return 1
  machine=$(od -An -t x2 -j $((offset + 4)) -N 2 "$1" 2>/dev/null | tr -d ' ')
  [ "$machine" = 8664 ]
}

if [ ! -f "$WINEPREFIX/.tarnis-ready" ]; then
  # Two tests may start at once: one makes the prefix, the other waits for it.
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.tarnis-ready" ]; then
    rm -rf "$WINEPREFIX"
    if [ -f "$WINE_TEMPLATE/.tarnis-ready" ]; then
      cp -a "$WINE_TEMPLATE" "$WINEPREFIX"
    else
      wineboot -i >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.tarnis-ready"
    fi
  fi
  flock -u 9
  exec 9>&-
fi
# A 64-bit program goes straight to Wine's 64-bit loader: the `wine` command starts the 32-bit
# loader first, which on this kind of machine runs under qemu-i386 and takes minutes.
if is_64bit_pe "$1"; then
  export WINELOADER=/usr/lib/wine/wine64
  exec /usr/lib/wine/wine64 "$@"
fi
exec wine "$@"
