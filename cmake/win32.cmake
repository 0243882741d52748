# The 32-bit Windows build: the deployer with its compiled-in plug-in builds, and its tests.
set(TARNIS_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh ${TARNIS_WINEPREFIX})

# One self-contained program: the C and C++ runtimes are linked in as Qt is.
add_link_options(-static -static-libgcc -static-libstdc++)

add_subdirectory(deployer)
add_subdirectory(tests/deployer)
