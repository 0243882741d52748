#!/usr/bin/env bash
# "S" end to end in the host simulator on the dense sheet (10,000 closed paths of 8 curved segments
# on the cut layer, the benchmark's sheet): from the button press to the job file on disk, the save
# dialog answered by the script with the name the plug-in proposes.
#   scripts/bench-s.sh [WIN64_BUILD [YEAR [SIDE]]]
# WIN64_BUILD is a 64-bit Windows build folder (default build/win64) with hostsim/hostsim.exe and
# plugin/YEAR/MyPlugin.aip; YEAR defaults to 2021. SIDE (default 100) is the number of paths along
# each side of the sheet: a smaller sheet of the same kind for a quicker look. The session draws
# the marks (M) and the job number (Q) first, so that S writes a whole job. Prints the time of each
# step as the simulator reports it done, and the job file's size.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
win64=$(cd "${1:-$TARNIS_ROOT/build/win64}" && pwd)
year=${2:-2021}
side=${3:-100}
hostsim=$win64/hostsim/hostsim.exe
plugin=$win64/plugin/$year/MyPlugin.aip
for file in "$hostsim" "$plugin"; do
  [ -f "$file" ] || { echo "missing $file: build the 64-bit Windows programs first" >&2; exit 2; }
done

work=$(mktemp -d /tmp/tarnis-bench-s.XXXXXX)
prefix=$work/prefix
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

# The dense sheet as a document of the simulator: a 3000-point square page, the paths on the cut
# layer, each path's anchors with the control points that leave ("out") and enter ("in") them.
python3 - "$work/dense-sheet.json" "$side" <<'PY'
import json, math, sys

def round_shape(cx, cy, radius, wobble, segments=8):
    arc = 2 * math.pi / segments
    handle = 4.0 / 3 * math.tan(arc / 4)
    anchors = []
    for i in range(segments):
        r = radius * (1 + wobble * ((i % 3) - 1))
        a = arc * i
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        h = handle * r
        anchors.append({"anchor": [x, y],
                        "in": [x + h * math.sin(a), y - h * math.cos(a)],
                        "out": [x - h * math.sin(a), y + h * math.cos(a)]})
    return {"kind": "path", "closed": True, "anchors": anchors}

cell = 30
side = int(sys.argv[2])
paths = [round_shape((column + 0.5) * cell, -(row + 0.5) * cell,
                     6 + (row * 7 + column * 3) % 8, 0.04 * ((row + column) % 4))
         for row in range(side) for column in range(side)]
document = {"width": side * cell, "height": side * cell, "currentLayer": 0, "layers": [
    {"title": "切割层", "printable": False, "art": paths},
    {"title": "Artwork", "art": []}]}
with open(sys.argv[1], "w", encoding="utf-8") as out:
    json.dump(document, out, ensure_ascii=False)
PY

cat >"$work/session.json" <<'JSON'
[{"do": "startup"},
 {"do": "notify", "type": "AI Application Started Notifier"},
 {"do": "menu", "item": "Tarnis"},
 {"do": "press", "button": "M"},
 {"do": "press", "button": "Q"},
 {"do": "answer save dialog", "with": ""},
 {"do": "press", "button": "S"},
 {"do": "notify", "type": "AI Application Shutdown Notifier"},
 {"do": "shutdown"}]
JSON

run_hostsim() {
  xvfb-run -a env LC_ALL=zh_CN.UTF-8 "$here/wine-run.sh" "$prefix" "$hostsim" --year "$year" \
    --plugin "Z:$plugin" "$@"
}

# A first run makes the prefix and brings Wine up once, so that the measured run starts warm.
run_hostsim >/dev/null 2>&1
public="$prefix/drive_c/users/Public/Documents"
mkdir -p "$public/TarnisCommonPlugin/QR Jobs"

# Every line the simulator prints, with the time it arrived: it prints a step's line, flushed, as
# soon as the step is done.
started=$EPOCHREALTIME
run_hostsim --document "Z:$work/dense-sheet.json" --script "Z:$work/session.json" |
  while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done >"$work/log"
finished=$EPOCHREALTIME

awk -v started="$started" -v finished="$finished" '
  { since = $1 - (previous == "" ? started : previous); previous = $1
    $1 = ""; printf "%8.3f s %s\n", since, substr($0, 2) }
  /"button":"S"/ { s = since }
  END { printf "\nS, from the button press to the job file on disk: %.3f s\n", s
        printf "the whole run, document loading included: %.3f s\n", finished - started }
' "$work/log"
job=$(ls "$public/TarnisCommonPlugin/QR Jobs/"*.plt 2>/dev/null | head -1 || true)
if [ -z "$job" ]; then
  echo "no job file was written" >&2
  exit 1
fi
echo "job file: $(basename "$job"), $(stat -c %s "$job") bytes, sha256 $(sha256sum "$job" | cut -c1-64)"
