#!/usr/bin/env bash
# The program's outputs read by peers that no one here wrote:
#   peers_check.sh <tarnis> <sheet_check> <sheet.svg>
# - `tarnis run` on the sheet, and on the same sheet on a Letter page (in inches);
# - Inkscape opens the SVG that marks and qr wrote and exports it to PDF and PNG, headless;
# - pdftoppm renders `tarnis pdf`'s copy and zbarimg decodes the job number from it;
# - the four marks are dark at the page size's mark centres, in both renderings;
# - hp2xx reads the job file.
set -euo pipefail
tarnis=$(realpath "$1")
sheet_check=$2
sheet=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work  # Inkscape keeps its preferences there

check_sheet() { # name width-in-points height-in-points
  local name=$1 width=$2 height=$3 out=$work/$1
  mkdir -p "$out"
  "$tarnis" run "$work/$name.svg" --out "$out" --counter "$work/counter.ini"
  local number
  number=$(sed -n 's/^QRCODE=\([0-9]*\).*/\1/p' "$work/counter.ini")

  # The printed QR code, decoded from the PDF rendered as a printer does, without anti-aliasing.
  pdftoppm -r 300 -aa no -aaVector no -png -singlefile "$out/$name.pdf" "$work/qr"
  decoded=$(zbarimg --raw -q "$work/qr.png" 2>/dev/null || true)
  [ "$decoded" = "$number" ] || { echo "$name: zbarimg read '$decoded', expected '$number'"; exit 1; }
  echo "$name: the printed QR code decodes to $decoded"

  pdftoppm -r 150 -gray -singlefile "$out/$name.pdf" "$work/page"
  "$sheet_check" marks "$work/page.pgm" 150 "$width" "$height"

  # Inkscape reads the sheet that marks and qr wrote, and exports it.
  inkscape "$out/$name.svg" --export-type=pdf --export-filename="$work/inkscape.pdf" 2>"$work/inkscape.log" ||
    { cat "$work/inkscape.log"; exit 1; }
  inkscape "$out/$name.svg" --export-type=png --export-dpi=50 --export-filename="$work/inkscape.png" \
    2>>"$work/inkscape.log" || { cat "$work/inkscape.log"; exit 1; }
  [ -s "$work/inkscape.png" ] || { echo "Inkscape wrote no PNG"; exit 1; }
  pdftoppm -r 150 -gray -singlefile "$work/inkscape.pdf" "$work/inkscape"
  echo -n "$name, as Inkscape exports it: "
  "$sheet_check" marks "$work/inkscape.pgm" 150 "$width" "$height"

  # hp2xx reads the job: every command understood but the device's own mark record.
  hp2xx -m png -f "$work/job.png" "$out/$number.plt" >"$work/hp2xx.log" 2>&1
  grep -q "Unexpected event(s):  0" "$work/hp2xx.log" || { cat "$work/hp2xx.log"; exit 1; }
  grep -q "HPGL command(s) ignored: 1" "$work/hp2xx.log" || { cat "$work/hp2xx.log"; exit 1; }
  echo "$name: hp2xx $(grep "Coordinate range" "$work/hp2xx.log")"
}

cp "$sheet" "$work/a4.svg"
check_sheet a4 595.28 841.89
# The same drawing on a Letter page given in inches, fitted to it by its viewBox (cut off at the
# Letter page's foot instead, it would lie under the bottom marks, which run refuses).
sed 's/width="595.28pt" height="841.89pt" viewBox="0 0 595.28 841.89"/width="8.5in" height="11in" viewBox="0 0 595.28 841.89"/' \
  "$sheet" >"$work/letter.svg"
grep -q 'width="8.5in"' "$work/letter.svg"
check_sheet letter 612 792
