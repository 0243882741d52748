#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine, as root.
# Quick when everything is already there: each step checks first.
#
#   scripts/setup.sh            packages, the mingw libqrencode and the static Qt
#   TARNIS_SKIP_QT=1 ...        everything but the static Qt (the plug-in alone)
#
# Caches live outside the work tree, in $TARNIS_CACHE (default /var/cache/tarnis).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/env.sh
source "$here/env.sh"

log() { printf '[setup] %s\n' "$*"; }

# Debian packages. Checked by command so a warm machine skips apt entirely.
packages=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-posix
  g++-mingw-w64-i686-win32 binutils-mingw-w64
  wine wine64 wine32:i386 xvfb xauth xdotool
  zbar-tools hp2xx poppler-utils
  qtbase5-dev qtbase5-dev-tools nlohmann-json3-dev libqrencode-dev
  dpkg-dev googletest libgtest-dev libbenchmark-dev cmake make g++ clang libclang-rt-14-dev
  ca-certificates xz-utils bzip2 perl python3 qemu-user
  libpugixml-dev lib2geom-dev librsvg2-dev libcairo2-dev fonts-dejavu-core inkscape
  libboost-dev libgsl-dev libdouble-conversion-dev
  postgresql libpq-dev unixodbc odbc-postgresql fakeroot lintian
  # Cut lines and placement: the polygon library; a PDF design drawn as vector art.
  libpolyclipping-dev libpoppler-glib-dev
  # A PDF design's cut lines stroked in a spot colour (CutContour): its content streams read and
  # filtered.
  libqpdf-dev
  # A design's fonts that are not installed: what fontconfig prints them in (fc-match checks it).
  libfontconfig-dev fontconfig
  # The cut lines' reference drawing in the tests, and the benchmark's floor.
  librsvg2-bin
  # CPack's dependency lookup runs `file`, the package test formats the man page with groff,
  # Inkscape's HPGL export (the benchmark's comparison) needs lxml and cssselect.
  file groff-base python3-lxml python3-cssselect
  # The print PDF judged as a press sees it: one plate per ink (tiffsep) and ink coverage (inkcov).
  ghostscript
)
needed_commands=(x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix x86_64-w64-mingw32-windres
  wine xvfb-run xdotool zbarimg hp2xx pdftoppm cmake clang++ dpkg-source inkscape fakeroot lintian
  file groff rsvg-convert fc-match gs)
need_apt=0
for c in "${needed_commands[@]}"; do command -v "$c" >/dev/null || need_apt=1; done
[ -f /usr/include/nlohmann/json.hpp ] || need_apt=1
[ -d /usr/src/googletest ] || need_apt=1
[ -f /usr/include/benchmark/benchmark.h ] || need_apt=1
[ -f /usr/include/qrencode.h ] || need_apt=1
[ -x /usr/lib/wine/wine64 ] || need_apt=1
[ -e /usr/lib/i386-linux-gnu/wine/i386-windows/kernel32.dll ] || need_apt=1
[ -x /usr/lib/qt5/bin/uic ] || need_apt=1
[ -x /usr/bin/qemu-i386 ] || need_apt=1
# The command-line program: XML, geometry, rendering. Debian's lib2geom-dev leaves out the headers
# and link files that its CMake package names (Boost, GSL, double-conversion), hence the last three.
for f in /usr/include/pugixml.hpp /usr/lib/x86_64-linux-gnu/cmake/2Geom/2GeomConfig.cmake \
  /usr/include/librsvg-2.0/librsvg/rsvg.h /usr/include/cairo/cairo-pdf.h \
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/include/boost/operators.hpp \
  /usr/lib/x86_64-linux-gnu/libgsl.so /usr/lib/x86_64-linux-gnu/libdouble-conversion.so \
  /usr/include/polyclipping/clipper.hpp /usr/include/poppler/glib/poppler.h \
  /usr/include/qpdf/QPDF.hh /usr/include/fontconfig/fontconfig.h; do
  [ -e "$f" ] || need_apt=1
done
# The job ledger: a PostgreSQL server for its tests, libpq for the program; unixODBC and the
# PostgreSQL ODBC driver for the plug-in under Wine, whose odbc32.dll hands every call to unixODBC.
for f in /usr/lib/postgresql/15/bin/initdb /usr/lib/postgresql/15/bin/pg_ctl \
  /usr/include/postgresql/libpq-fe.h /usr/lib/x86_64-linux-gnu/libodbc.so.2 \
  /usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so; do
  [ -e "$f" ] || need_apt=1
done
if [ "$need_apt" = 1 ]; then
  log "installing Debian packages"
  dpkg --add-architecture i386
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${packages[@]}"
fi

# Wine's 32-bit half (the deployer, the 32-bit part of every prefix) needs a machine that runs
# 32-bit programs. Where the kernel cannot, qemu-i386 runs them, registered through binfmt_misc
# (kernel state: registered again on every new machine).
if ! /lib/ld-linux.so.2 --help >/dev/null 2>&1; then
  [ -e /proc/sys/fs/binfmt_misc/register ] ||
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
    log "running 32-bit programs through qemu-i386"
    echo ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:' \
      >/proc/sys/fs/binfmt_misc/register
  fi
fi

# deb-src entry: the two source tarballs below come from Debian itself.
ensure_deb_src() {
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    log "adding a deb-src entry"
    cat >/etc/apt/sources.list.d/tarnis-src.sources <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    apt-get update -qq
  fi
}

# Downloads a Debian source tarball into $TARNIS_CACHE/src and checks its pinned sha256.
fetch_source() { # package tarball sha256
  local pkg=$1 tarball=$2 sum=$3 dir=$TARNIS_CACHE/src
  mkdir -p "$dir"
  if [ ! -f "$dir/$tarball" ]; then
    ensure_deb_src
    (cd "$dir" && apt-get source --download-only --tar-only "$pkg" >/dev/null 2>&1)
  fi
  echo "$sum  $dir/$tarball" | sha256sum --check --status || {
    echo "checksum mismatch for $tarball; refusing to unpack" >&2
    rm -f "$dir/$tarball"
    exit 1
  }
}

# libqrencode for the 64-bit plug-in, static, from Debian's qrencode source.
if [ ! -f "$QRENCODE_MINGW_PREFIX/lib/libqrencode.a" ]; then
  log "building libqrencode for x86_64-w64-mingw32"
  fetch_source qrencode qrencode_4.1.1.orig.tar.bz2 \
    e455d9732f8041cf5b9c388e345a641fd15707860f928e94507b1961256a6923
  work=$(mktemp -d)
  tar -xjf "$TARNIS_CACHE/src/qrencode_4.1.1.orig.tar.bz2" -C "$work"
  cmake -S "$work/qrencode-4.1.1" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TARNIS_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$QRENCODE_MINGW_PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DWITH_TOOLS=OFF -DWITH_TESTS=OFF -DCMAKE_POLICY_DEFAULT_CMP0063=NEW >/dev/null
  cmake --build "$work/build" -j2 >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
fi

# Static Qt 5.15 for i686-w64-mingw32 (the deployer), from Debian's qtbase source. Slow (about
# 20 minutes on two cores), so it is built only when its cache folder lacks it.
if [ "${TARNIS_SKIP_QT:-0}" != 1 ] && [ ! -x "$QT_MINGW_PREFIX/bin/qmake" ]; then
  log "building static Qt 5.15.8 for i686-w64-mingw32 (first run only)"
  fetch_source qtbase-opensource-src qtbase-opensource-src_5.15.8+dfsg.orig.tar.xz \
    d1c61b777850c2953862a8d52c7afb56350a99b23af763beb44c51c6fe8c0e38
  "$here/build-static-qt.sh"
fi

# A Wine prefix to copy for every test run. Making one runs Wine's 32-bit half, which on this kind of
# machine goes through qemu-i386 and takes minutes, so it is made once and copied afterwards.
if [ ! -f "$WINE_TEMPLATE/.tarnis-ready" ]; then
  log "making the Wine prefix template (first run only)"
  rm -rf "$WINE_TEMPLATE"
  (
    export WINEPREFIX=$WINE_TEMPLATE WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=" WINELOADER=/usr/lib/wine/wine64
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  )
  [ -f "$WINE_TEMPLATE/system.reg" ] || { echo "could not make a Wine prefix" >&2; exit 1; }
  touch "$WINE_TEMPLATE/.tarnis-ready"
fi

log "ready"
