#!/bin/sh
# Renders the fixture's PDF with poppler and reads it back with zbar, as the sheet is checked:
#   pdf_renders.sh WORKDIR EMULATOR... pdf_fixture.exe
# At 150 dpi zbar reads the symbol with the mark 0.5 mm to its left. The number as 12 pt text
# 3 mm under the symbol (where the plug-in puts it) reaches into the symbol's quiet zone: zbar then
# needs 300 dpi, so the sheet with its text is checked there.
set -eu
work=$1
shift
rm -rf "$work" && mkdir -p "$work"

decode() {  # decode PDF DPI EXPECTED
  pdftoppm -png -r "$2" -singlefile "$1" "$work/page"
  decoded=$(zbarimg --raw -q "$work/page.png" 2>/dev/null || true)
  if [ "$decoded" != "$3" ]; then
    echo "zbarimg read \"$decoded\" from $1 at $2 dpi, expected $3"
    exit 1
  fi
}

# Wine's drive Z: is the root of the Unix file system.
"$@" "Z:$work/symbol.pdf" --no-text
decode "$work/symbol.pdf" 150 50000001
"$@" "Z:$work/sheet.pdf"
decode "$work/sheet.pdf" 300 50000001

text=$(pdftotext "$work/sheet.pdf" -)
case $text in
  *50000001*) ;;
  *) echo "the point text is missing from the PDF: \"$text\""; exit 1 ;;
esac
case $text in
  *HIDDEN*) echo "a non-printing layer shows in the PDF"; exit 1 ;;
esac
echo "rendered and decoded 50000001"
