#!/usr/bin/env bash
# The main job: builds everything, then runs the 2021 plug-in build in the host simulator through
# start-up, the two application notifications and shutdown, printing what happened.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"

"$here/setup.sh"
build=${TARNIS_BUILD:-$TARNIS_ROOT/build}
"$here/build.sh" "$build"

out=${TARNIS_OUT:-$TARNIS_ROOT/out}
mkdir -p "$out"
prefix=$build/demo-wineprefix
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT

LC_ALL=zh_CN.UTF-8 "$here/wine-run.sh" "$prefix" "$build/win64/hostsim/hostsim.exe" \
  --year 2021 --plugin "Z:$build/win64/plugin/2021/MyPlugin.aip" --out "Z:$out"
echo "Outputs are in $out"
