#!/usr/bin/env bash
# Configures and builds everything into the given build folder (default: build/): the tests' native
# build with the sanitizers, the two Windows builds, and in release/ the optimised `tarnis` that
# users run and the package is made from.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
build=${1:-$TARNIS_ROOT/build}

# The native core is compiled with clang, which brings libFuzzer.
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$TARNIS_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNIS_CACHE="$TARNIS_CACHE" >/dev/null
fi
cmake --build "$build" -j2
echo "tarnis, optimised: $build/release/cli/tarnis"
