# The 64-bit Windows build: plug-in (once per release year), host simulator and their tests.
set(TARNIS_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh ${TARNIS_WINEPREFIX})

# Static C and C++ runtimes: the module imports only Windows system DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)

set(QRENCODE_PREFIX ${TARNIS_CACHE}/qrencode-4.1.1-x86_64-w64-mingw32)
add_library(qrencode STATIC IMPORTED)
set_target_properties(qrencode PROPERTIES
  IMPORTED_LOCATION ${QRENCODE_PREFIX}/lib/libqrencode.a
  INTERFACE_INCLUDE_DIRECTORIES ${QRENCODE_PREFIX}/include)

add_subdirectory(core)
add_subdirectory(plugin)
add_subdirectory(hostsim)
add_subdirectory(tests/win)
