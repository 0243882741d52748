#!/usr/bin/env bash
# Reads the deployer's executable file: a 32-bit Windows GUI program that imports nothing but
# Windows' own system libraries, carries the application manifest (asInvoker, no UI access,
# the version 6 common controls), and has neither icon nor version resource.
#
#   program_file_test.sh DEPLOYER
set -euo pipefail
program=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

headers=$(i686-w64-mingw32-objdump -p "$program")
grep -q 'file format pei-i386' <<<"$headers" || fail "not a 32-bit Windows program"
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not of the GUI subsystem"

# Every imported library must be one that Windows itself ships: Wine carries a stand-in for each.
system_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[ -n "$imports" ] || fail "no imports read"
for dll in $imports; do
  lower=${dll,,}
  [ -e "$system_dlls/$lower" ] || fail "imports $dll, which is no Windows system library"
  case $lower in
    qt5* | libstdc++* | libgcc* | libwinpthread* | zlib* | libpng* | libjpeg*)
      fail "imports $dll" ;;
  esac
done
echo "imports: $(tr '\n' ' ' <<<"$imports")"

resources=$(i686-w64-mingw32-windres -i "$program" -O rc)
grep -Eq '/\* RT_(ICON|GROUP_ICON|VERSION) \*/' <<<"$resources" && fail "has an icon or a version resource"
manifests=$(grep -c '/\* RT_MANIFEST \*/' <<<"$resources" || true)
[ "$manifests" = 1 ] || fail "$manifests manifests instead of one"
# The manifest's text, from the resource's quoted lines (windres doubles the quotes inside).
manifest=$(sed -n '/RT_MANIFEST/,/^END/p' <<<"$resources" | sed -n 's/^ *"\(.*\)"$/\1/p' |
  sed 's/""/"/g; s/\\[rn]//g' | tr '\n' ' ')
for wanted in 'requestedExecutionLevel level="asInvoker" uiAccess="false"' \
  'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
  grep -qF "$wanted" <<<"$manifest" || fail "the manifest lacks: $wanted"
done
echo "manifest: asInvoker, no UI access, common controls 6.0.0.0; no icon, no version resource"
