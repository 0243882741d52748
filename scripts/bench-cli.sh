#!/usr/bin/env bash
# `tarnis cut` and `tarnis run` timed on sticker sheets of growing size, against the floor: pugixml
# parsing the same file plus the core writing the same job text (bench/cli_floor.cpp). Builds an
# optimised tree without the sanitizers, writes the sheets (N round stickers of 8 curves each, and
# one of 1,000 stickers of 1,000 curves), then prints for each: the file's size, the wall time
# (median of the runs) and peak resident memory of cut, of the floor and of run, and cut / floor.
#   scripts/bench-cli.sh [SHEET ...]    SHEET: a sticker count, or COUNTxCURVES (default: all)
#   scripts/bench-cli.sh contour        `tarnis contour` on an A3 sheet of 48 transparent PNG
#                                       stickers and one of 2,000 small vector designs, against
#                                       its floor: rsvg-convert drawing the same sheet at 300 dpi
#   scripts/bench-cli.sh roll [COPIES ...]  `tarnis impose` and `tarnis run` on a 1370 mm roll of
#                                       COPIES (default 2000 5000) of two of the demo's pictures:
#                                       time, peak memory, the print PDF's size and its image
#                                       objects
# Environment: TARNIS_BENCH_BUILD the optimised tree (default build-bench/, shared with bench.sh);
# TARNIS_PROGRAM another tarnis to time in its place (an older build, say); RUNS runs per figure
# (default 3; 1 for a command slower than a minute); INKSCAPE_TIMEOUT seconds, to time Inkscape's
# HPGL export of each sheet as well (not run when unset).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
build=${TARNIS_BENCH_BUILD:-$TARNIS_ROOT/build-bench}
runs=${RUNS:-3}
sheets=("$@")
[ ${#sheets[@]} -gt 0 ] || sheets=(100 1000 10000 100000 1000x1000)

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$TARNIS_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DTARNIS_CROSS=OFF -DTARNIS_SANITIZE=OFF >/dev/null
fi
cmake --build "$build" -j2 --target tarnis bench_cli_sheet bench_cli_floor >/dev/null
tarnis=${TARNIS_PROGRAM:-$build/cli/tarnis}
work=$build/bench-cli
mkdir -p "$work"

# "seconds peak-MB" of one run of the command: the wall time to the millisecond, the peak resident
# memory from GNU time; "timeout -" when it ran out of time, "failed -" when it failed (its
# messages in $work/stderr.txt).
measure_once() {
  local limit=$1 status=0 start end
  shift
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/time.txt" timeout "$limit" "$@" >/dev/null 2>"$work/stderr.txt" ||
    status=$?
  end=$(date +%s%N)
  case $status in
    0) awk -v ns=$((end - start)) '{ printf "%.3f %.0f", ns / 1e9, $1 / 1024 }' "$work/time.txt" ;;
    124) echo "timeout -" ;;
    *) echo "failed -" ;;
  esac
}

# The median time and memory of RUNS runs (one run when the first takes over a minute).
measure() {
  local first times=() memories=() result
  first=$(measure_once "${LIMIT:-3600}" "$@")
  times+=("${first% *}") memories+=("${first#* }")
  if [[ ${first% *} =~ ^[0-9.]+$ ]] && awk -v t="${first% *}" 'BEGIN { exit !(t < 60) }'; then
    for ((i = 1; i < ${RUNS:-$runs}; ++i)); do
      result=$(measure_once "${LIMIT:-3600}" "$@")
      times+=("${result% *}") memories+=("${result#* }")
    done
  fi
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')" \
    "$(printf '%s\n' "${memories[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')"
}

# A roll of many copies of two pictures (the demo's transparent star and heart, 700 x 700 pixels,
# half of each): impose lays them out, run prints them. The roll is long enough for every copy (one
# sheet): about 2 m for each thousand copies.
if [ "${sheets[0]}" = roll ]; then
  counts=("${sheets[@]:1}")
  [ ${#counts[@]} -gt 0 ] || counts=(2000 5000)
  designs=$TARNIS_ROOT/scripts/demo/designs
  printf '%-7s | %9s %10s | %8s %8s %11s %7s | %s\n' copies "impose s" "impose MB" "run s" \
    "run MB" "PDF MB" images sheets
  for copies in "${counts[@]}"; do
    first=$((copies / 2)) metres=$((copies * 21 / 10000 + 1))
    out=$work/roll-$copies
    rm -rf "$out" "$out-run" && mkdir -p "$out-run"
    read -r impose_s impose_mb < <(RUNS=1 measure "$tarnis" impose "$designs/star.png:$first" \
      "$designs/heart.png:$((copies - first))" --sheet "1370mm x ${metres}m" --out "$out" --force)
    printf '[TARNISAIOP]\nQRCODE=50000000\n' >"$work/counter.ini"
    read -r run_s run_mb < <(RUNS=1 measure "$tarnis" run "$out/sheet-1.svg" --out "$out-run" \
      --counter "$work/counter.ini" --force)
    pdf=$(ls "$out-run"/*.pdf 2>/dev/null | head -n1)
    pdf_mb=- images=-
    if [ -n "$pdf" ]; then
      pdf_mb=$(awk -v b="$(stat -c %s "$pdf")" 'BEGIN { printf "%.1f", b / 1e6 }')
      # Each image object once, however often it is drawn: pdfimages lists every drawing.
      images="$(pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image" { n[$11] = 1 } END { print length(n) }') objects"
    fi
    printf '%-7s | %9s %10s | %8s %8s %11s %7s | %s\n' "$copies" "$impose_s" "$impose_mb" "$run_s" \
      "$run_mb" "$pdf_mb" "$images" "$(ls "$out"/sheet-*.svg | wc -l)"
  done
  exit 0
fi

# The cut lines made from the artwork: drawing the coverage once is the floor.
if [ "${sheets[0]}" = contour ]; then
  printf '%-26s | %10s %10s | %12s %10s | %s\n' sheet "contour s" "contour MB" "rsvg 300 s" \
    "rsvg MB" "contour / rsvg"
  for kind in png vec; do
    svg=$work/contour-$kind.svg
    [ -f "$svg" ] || python3 "$TARNIS_ROOT/bench/contour_sheets.py" "$svg" "$kind"
    read -r contour_s contour_mb < <(measure "$tarnis" contour "$svg" -o "$work/contour-out.svg" --replace)
    read -r rsvg_s rsvg_mb < <(measure rsvg-convert --dpi-x 300 --dpi-y 300 -o "$work/contour.png" "$svg")
    name="48 PNG stickers, A3"
    [ $kind = vec ] && name="2,000 vector designs, A3"
    printf '%-26s | %10s %10s | %12s %10s | %s\n' "$name" "$contour_s" "$contour_mb" "$rsvg_s" "$rsvg_mb" \
      "$(awk -v c="$contour_s" -v r="$rsvg_s" 'BEGIN { printf "%.2f", c / r }')"
  done
  exit 0
fi

printf '%-11s %8s | %9s %8s | %9s %8s | %7s | %9s %8s | %s\n' sheet "file MB" "cut s" "cut MB" \
  "floor s" "floor MB" ratio "run s" "run MB" "floor job"
for sheet in "${sheets[@]}"; do
  count=${sheet%x*}
  curves=8
  [[ $sheet == *x* ]] && curves=${sheet#*x}
  svg=$work/sheet-$count-$curves.svg
  [ -f "$svg" ] || "$build/bench/bench_cli_sheet" "$count" "$curves" "$svg"
  marked=$work/marked-$count-$curves.svg
  "$tarnis" marks "$svg" -o "$marked" >/dev/null
  size=$(awk -v b="$(stat -c %s "$svg")" 'BEGIN { printf "%.1f", b / 1e6 }')

  read -r cut_s cut_mb < <(measure "$tarnis" cut "$marked" -o "$work/job.plt")
  read -r floor_s floor_mb < <(measure "$build/bench/bench_cli_floor" "$marked" "$work/floor.plt")
  ratio=-
  [[ $cut_s =~ ^[0-9.]+$ ]] && ratio=$(awk -v c="$cut_s" -v f="$floor_s" 'BEGIN { printf "%.1f", c / (f > 0.001 ? f : 0.001) }')
  # The floor measures from the marks as drawn; tarnis from the marks as read back.
  same=different
  if cmp -s "$work/job.plt" "$work/floor.plt"; then same=same
  elif cmp -s <(sed 's/^[^;]*;//' "$work/job.plt") <(sed 's/^[^;]*;//' "$work/floor.plt"); then
    same="same after the mark record ($(grep -o '^MD[^;]*' "$work/job.plt") from tarnis)"
  fi
  printf '[TARNISAIOP]\nQRCODE=50000000\n' >"$work/counter.ini"
  rm -rf "$work/run" && mkdir "$work/run"
  read -r run_s run_mb < <(measure "$tarnis" run "$svg" --out "$work/run" --counter "$work/counter.ini")
  printf '%-11s %8s | %9s %8s | %9s %8s | %7s | %9s %8s | %s\n' "$count x $curves" "$size" \
    "$cut_s" "$cut_mb" "$floor_s" "$floor_mb" "$ratio" "$run_s" "$run_mb" "$same"

  if [ -n "${INKSCAPE_TIMEOUT:-}" ]; then
    read -r ink_s ink_mb < <(RUNS=1 LIMIT=$INKSCAPE_TIMEOUT measure inkscape --export-type=hpgl \
      --export-filename="$work/inkscape.hpgl" "$marked")
    case $ink_s in
      timeout) echo "            Inkscape's HPGL export: did not finish in $INKSCAPE_TIMEOUT s" ;;
      failed) echo "            Inkscape's HPGL export failed: $(tail -n1 "$work/stderr.txt")" ;;
      *) echo "            Inkscape's HPGL export: $ink_s s, $ink_mb MB" ;;
    esac
  fi
done
