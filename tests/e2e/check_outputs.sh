#!/usr/bin/env bash
# Checks one end-to-end run's outputs with peers that no one here wrote.
#   check_outputs.sh <run folder> <sheet_check>
# The folder holds document.json, number.txt, job.plt and sheet.pdf (ABDOPQR.pdf of the run).
set -euo pipefail
run=$1
sheet_check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
number=$(cat "$run/number.txt")

# The printed QR code, decoded from a rendering of the PDF copy. Rendered as a printer does, without
# anti-aliasing (pdftoppm's anti-aliasing leaves light seams between abutting modules), at 600 dpi:
# at 300 dpi a module is 5.9 pixels, rounded to 5 or 6 unevenly, and with the number's digits drawn
# in a metric Helvetica (URW's, which Ghostscript brings) the symbol of some numbers is misread.
pdftoppm -r 600 -aa no -aaVector no -png -singlefile "$run/sheet.pdf" "$work/sheet"
decoded=$(zbarimg --raw -q "$work/sheet.png" 2>/dev/null || true)
[ "$decoded" = "$number" ] || { echo "zbarimg read '$decoded', expected '$number'"; exit 1; }
echo "QR code decodes to $decoded"

# The marks where the plotter expects them.
pdftoppm -r 150 -gray -singlefile "$run/sheet.pdf" "$work/sheet"
"$sheet_check" marks "$work/sheet.pgm" 150 595.28 841.89

# The job file, byte for byte the text derived from the saved document.
"$sheet_check" job-text "$run/document.json" >"$work/expected.plt"
cmp "$run/job.plt" "$work/expected.plt" || { echo "job file differs from the document"; exit 1; }
echo "job file matches the document ($(wc -c <"$run/job.plt") bytes)"

# hp2xx reads it: every command understood but the device's own MD record.
hp2xx -m png -f "$work/job.png" "$run/job.plt" >"$work/hp2xx.log" 2>&1
grep -q "Unexpected event(s):  0" "$work/hp2xx.log" || { cat "$work/hp2xx.log"; exit 1; }
grep -q "HPGL command(s) ignored: 1" "$work/hp2xx.log" || { cat "$work/hp2xx.log"; exit 1; }
grep "Coordinate range" "$work/hp2xx.log"
