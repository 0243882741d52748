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
exec wine "$@"
