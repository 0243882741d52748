# Shared locations for the scripts; sourced, never run.
TARNIS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TARNIS_CACHE=${TARNIS_CACHE:-/var/cache/tarnis}
QRENCODE_MINGW_PREFIX=$TARNIS_CACHE/qrencode-4.1.1-x86_64-w64-mingw32
QT_MINGW_PREFIX=$TARNIS_CACHE/qt-5.15.8-i686-w64-mingw32-static-v1
WINE_TEMPLATE=$TARNIS_CACHE/wineprefix-template-wine8
export WINE_TEMPLATE TARNIS_ROOT TARNIS_CACHE QRENCODE_MINGW_PREFIX QT_MINGW_PREFIX
