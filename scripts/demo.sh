#!/usr/bin/env bash
# The main job: builds everything, then shows both programs at work.
#  1. The deployer, in a demo Wine prefix whose Start Menu lists two Illustrator installations
#     (2020 and 2021): it finds them, both boxes are checked and Deploy pressed. On your display
#     when there is one, otherwise on a virtual one, and a picture of the window is kept.
#  2. The plug-in it deployed into the 2021 installation, in the host simulator: M, Q, O and S
#     pressed on the sample sticker sheet, the save dialog answered with the name it proposes.
#  3. The command-line program, tarnis (the optimised build users run), on the same sheet drawn as
#     SVG: `tarnis run` does M, Q, O and S from a counter set to issue the plug-in's number, and its
#     job file is compared with the plug-in's byte for byte.
#  4. tarnis run --contour on a sheet of customers' transparent PNG stickers: the cut line made
#     around each from its transparency, then M, Q, O and S.
#  5. tarnis impose of customers' PNGs, of a customer's PDF that carries its own cut line
#     (stroked in the spot colour CutContour, the artwork running 2 mm beyond it as bleed): cut
#     along that line, never printed; and of an SVG design that links its photo (the photo
#     carried into the sheet); each sheet then run.
# Everything it leaves is in out/ (or $TARNIS_OUT), listed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"

"$here/setup.sh"
build=${TARNIS_BUILD:-$TARNIS_ROOT/build}
"$here/build.sh" "$build"

out=${TARNIS_OUT:-$TARNIS_ROOT/out}
rm -rf "$out"
mkdir -p "$out"
work=$build/demo
prefix=$work/prefix
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT

echo "== The deployer finds the installations and deploys"
[ -n "${DISPLAY:-}" ] && export TARNIS_OWN_DISPLAY=1
TARNIS_KEEP_PREFIX=1 "$TARNIS_ROOT/tests/deployer/program_test.sh" "$here/wine-run.sh" \
  "$build/win32/deployer/deployer.exe" "$build/win32/tests/deployer/makelnk.exe" \
  "$build/win64/plugin" "$work"
cp "$work/deployer-window.png" "$out/deployer-window.png"
deployed="C:\\tarnis-fixture\\Adobe Illustrator 2021\\Plug-ins\\MyPlugin.aip"

echo "== The deployed 2021 plug-in runs M, Q, O and S on the sample sheet"
public="$prefix/drive_c/users/Public/Documents"
mkdir -p "$public/TarnisCommonPlugin/QR Jobs"
xvfb-run -a env LC_ALL=zh_CN.UTF-8 "$here/wine-run.sh" "$prefix" \
  "$build/win64/hostsim/hostsim.exe" --year 2021 --plugin "$deployed" \
  --document "Z:$here/demo/sticker-sheet.json" --script "Z:$here/demo/session.json" \
  --out "Z:$out/host"

cp "$public/TarnisCommonPlugin/ABDOPQR.pdf" "$out/sheet.pdf"
pdftoppm -r 150 -png -singlefile "$out/sheet.pdf" "$out/sheet"
job=$(ls "$public/TarnisCommonPlugin/QR Jobs/"*.plt)
cp "$job" "$out/"
job=$out/$(basename "$job")
# The top-left mark's centre sits 9 mm in from the page's top and left edges.
mark=$(awk 'BEGIN { printf "%.6f", 9 / 25.4 * 72 }')
"$build/tests/e2e/job_preview" "$out/sheet.png" 150 "$mark" "$mark" "$job" "$out/job-preview.png"

pdftoppm -r 300 -aa no -aaVector no -png -singlefile "$out/sheet.pdf" "$work/qr"
decoded=$(zbarimg --raw -q "$work/qr.png" 2>/dev/null || echo "(not decoded)")

echo "== tarnis runs M, Q, O and S on the same sheet drawn as SVG"
number=$(basename "$job" .plt)
mkdir -p "$out/svg"
printf '[TARNISAIOP]\r\nQRCODE=%d\r\n' $((number - 1)) >"$work/svg-counter.ini"
"$build/release/cli/tarnis" run "$here/demo/sticker-sheet.svg" --out "$out/svg" --counter "$work/svg-counter.ini"
if cmp -s "$job" "$out/svg/$number.plt"; then same="byte for byte the same as the plug-in's"
else same="DIFFERENT from the plug-in's"; fi

echo "== tarnis makes the cut lines around customers' transparent PNG stickers, then runs"
mkdir -p "$out/contour"
"$build/release/cli/tarnis" run "$here/demo/png-stickers.svg" --out "$out/contour" --contour 2mm \
  --counter "$work/svg-counter.ini"

echo "== tarnis imposes customers' transparent PNGs on A4 sheets and runs the first one"
designs=$here/demo/designs
"$build/release/cli/tarnis" impose "$designs/star.png:8" "$designs/heart.png:8" "$designs/badge.png:6" \
    --sheet A4 --out "$out/impose" --force
mkdir -p "$out/impose/run"
"$build/release/cli/tarnis" run "$out/impose/sheet-1.svg" --out "$out/impose/run" --counter "$work/impose-counter.ini"

echo "== tarnis imposes a customer's PDF with its own CutContour line and runs the sheet"
# sea-card-cutcontour.pdf: a 60 x 40 mm card with rounded corners, its art 2 mm beyond the
# CutContour line on every side (the PDF is plain text: its content stream reads as it draws).
"$build/release/cli/tarnis" impose "$designs/sea-card-cutcontour.pdf:10" --sheet A4 \
    --out "$out/impose-cutcontour" --force
mkdir -p "$out/impose-cutcontour/run"
"$build/release/cli/tarnis" run "$out/impose-cutcontour/sheet-1.svg" --out "$out/impose-cutcontour/run" \
  --counter "$work/impose-counter.ini"

echo "== tarnis imposes a customer's SVG that links its photo, and runs the sheet"
"$build/release/cli/tarnis" impose "$here/demo/linked/postcard.svg:6" --sheet A5 --out "$out/linked" --force
mkdir -p "$out/linked/run"
"$build/release/cli/tarnis" run "$out/linked/sheet-1.svg" --out "$out/linked/run" --counter "$work/impose-counter.ini"

cat <<TXT

Outputs in $out:
  deployer-window.png  the deployer's window with the two installations it found
  sheet.pdf            the document copy "ABDOPQR.pdf" that "O" saved: what prints
  sheet.png            the same page rendered at 150 dpi
  $(basename "$job")         the cutting job that "S" wrote, named after the job number
  job-preview.png      that job file read back and drawn over the sheet: crease blue, cut red
  host/document.json   the document after the session; host/sheet.svg a picture of it
  svg/                 tarnis run on scripts/demo/sticker-sheet.svg: the sheet with its marks and
                       QR label (sticker-sheet.svg), the print copy (sticker-sheet.pdf), the job
                       ($number.plt) and the job drawn over the sheet (sticker-sheet-preview.png)
  contour/             tarnis run --contour 2mm on scripts/demo/png-stickers.svg: nine transparent
                       PNG stickers, each with its cut line made 2 mm around it (png-stickers.svg,
                       the job, and png-stickers-preview.png with the cut lines in red)
  impose/              tarnis impose of three transparent PNGs (scripts/demo/designs): the sheets
                       (sheet-1.svg, ...), the summary (sheet.json), and run/ with the first
                       sheet's print copy, job and preview (run/sheet-1-preview.png)
  impose-cutcontour/   tarnis impose of a customer's PDF card whose cut line is stroked in the spot
                       colour CutContour: cut along that line as drawn, the line itself not printed,
                       the 2 mm bleed kept out of the other copies' lines; run/sheet-1-preview.png
                       shows the card printed and the cut in red
  linked/              tarnis impose of scripts/demo/linked/postcard.svg, whose <image> links the
                       photo lake.png beside it: the photo carried in the sheet (sheet-1.svg), and
                       run/ with its print copy, job and preview (run/sheet-1-preview.png)
Job number $number; the printed QR code decodes to $decoded
The job file tarnis wrote for the SVG sheet is $same
TXT
