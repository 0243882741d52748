#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the three builds, then one ctest for all of
# them under a virtual display (the save dialog and the deployer's window need one).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"

"$here/setup.sh"

build=${TARNIS_BUILD:-$TARNIS_ROOT/build}
"$here/build.sh" "$build"

# Fresh Wine prefixes for every run: nothing a previous run left in C:\ can hide a fault.
rm -rf "$build"/win64/wineprefix* "$build"/win32/wineprefix*
stop_wine() {
  for prefix in "$build"/win64/wineprefix "$build"/win32/wineprefix; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
}
trap stop_wine EXIT

# A Wine process under a loaded machine now and then passes its test and then does not exit (seen
# once in two full runs of 411 tests): a failed test gets one more run, so that only a failure that
# repeats fails the run; the first failure's output is still printed.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" -j2 --output-on-failure --timeout 900 --repeat until-pass:2 "$@"
