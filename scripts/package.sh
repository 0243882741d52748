#!/usr/bin/env bash
# The Debian package of `tarnis`, from the optimised build (no sanitizers):
#   scripts/package.sh [optimised build folder]     (default: build/release)
# prints the path of build/release/package/tarnis_<version>_<arch>.deb. Its Depends field names
# the packages of the libraries the program links, as found on this system (dpkg-shlibdeps).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
build=${1:-$TARNIS_ROOT/build/release}

# The same configuration as the release/ tree that scripts/build.sh makes beside the tests' build.
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$TARNIS_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DTARNIS_SANITIZE=OFF -DTARNIS_CROSS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target tarnis tarnis_man >/dev/null
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >"$build/cpack.log" 2>&1 ||
  { cat "$build/cpack.log" >&2; exit 1; }
ls "$build/package"/tarnis_*.deb
