#!/usr/bin/env bash
# Builds the static Qt 5.15.8 for i686-w64-mingw32 that the deployer links, into $QT_MINGW_PREFIX.
# Called by setup.sh after the source tarball's checksum was checked.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"

# Qt's testlib needs std::mutex: use the posix thread model of the mingw toolchain through a
# folder of links put first on PATH, leaving the machine's default alternatives alone.
tools=$TARNIS_CACHE/i686-posix-bin
mkdir -p "$tools"
for t in gcc g++; do ln -sf "/usr/bin/i686-w64-mingw32-$t-posix" "$tools/i686-w64-mingw32-$t"; done
export PATH=$tools:$PATH

work=$TARNIS_CACHE/qt-build
rm -rf "$work"
mkdir -p "$work"
tar -xJf "$TARNIS_CACHE/src/qtbase-opensource-src_5.15.8+dfsg.orig.tar.xz" -C "$work"
src=$(find "$work" -maxdepth 1 -mindepth 1 -type d | head -n 1)
mkdir -p "$work/build"
cd "$work/build"
"$src/configure" -prefix "$QT_MINGW_PREFIX" -opensource -confirm-license -release -static \
  -static-runtime -xplatform win32-g++ -device-option CROSS_COMPILE=i686-w64-mingw32- \
  -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -no-openssl -no-sql-sqlite \
  -no-feature-sql -no-feature-concurrent -no-feature-tabletevent -qt-zlib -qt-libpng \
  -qt-libjpeg -qt-freetype -qt-pcre -no-harfbuzz >"$work/configure.log" 2>&1
make -j2 >"$work/make.log" 2>&1
make install >"$work/install.log" 2>&1
cd /
rm -rf "$work"
