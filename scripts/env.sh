# Shared locations for the scripts; sourced, never run.
TARNIS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TARNIS_CACHE=${TARNIS_CACHE:-/var/cache/tarnis}
QRENCODE_MINGW_PREFIX=$TARNIS_CACHE/qrencode-4.1.1-x86_64-w64-mingw32
QT_MINGW_PREFIX=$TARNIS_CACHE/qt-5.15.8-i686-w64-mingw32-static-v1
WINE_TEMPLATE=$TARNIS_CACHE/wineprefix-template-wine8
export WINE_TEMPLATE TARNIS_ROOT TARNIS_CACHE QRENCODE_MINGW_PREFIX QT_MINGW_PREFIX
# Where 32-bit programs run through qemu-i386 (scripts/setup.sh), qemu must reserve the whole 4 GB
# guest address space up front: otherwise its own mappings can take the address where 32-bit Wine
# puts the shared user data (0x7ffe0000) and every 32-bit Windows program fails at start ("failed
# to map the shared user data"), as seen with kernel 6.18. Only qemu reads this variable.
export QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0xfff00000}
