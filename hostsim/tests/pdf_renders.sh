#!/bin/sh
# Renders the fixture's PDF with poppler and reads it back with zbar, as the sheet is checked:
#   pdf_renders.sh WORKDIR EMULATOR... pdf_fixture.exe
set -eu
work=$1
shift
rm -rf "$work" && mkdir -p "$work"
# Wine's drive Z: is the root of the Unix file system.
"$@" "Z:$work/sheet.pdf"
pdftoppm -png -r 150 -singlefile "$work/sheet.pdf" "$work/sheet"
decoded=$(zbarimg --raw -q "$work/sheet.png" 2>/dev/null || true)
if [ "$decoded" != "50000001" ]; then
  echo "zbarimg read \"$decoded\" from the rendered QR code, expected 50000001"
  exit 1
fi
text=$(pdftotext "$work/sheet.pdf" -)
case $text in
  *50000001*) ;;
  *) echo "the point text is missing from the PDF: \"$text\""; exit 1 ;;
esac
case $text in
  *HIDDEN*) echo "a non-printing layer shows in the PDF"; exit 1 ;;
esac
echo "rendered, decoded 50000001"
