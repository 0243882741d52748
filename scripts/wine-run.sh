#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, creating the prefix on first use.
#   wine-run.sh PREFIX program.exe [args...]
# Used as CMake's cross-compiling emulator, so every cross-built test runs through it.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
# Never offer to install Wine's .NET or browser add-ons.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export WINEARCH=win64

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Two tests may start at once: one makes the prefix, the other waits for it.
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  flock -u 9
fi
exec wine "$@"
