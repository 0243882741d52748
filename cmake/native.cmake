# The native build: the pure core, its tests, fuzzer and benchmark, and the two cross builds.
include(ExternalProject)

option(TARNIS_SANITIZE "Build the native core and its tests with ASan and UBSan" ON)
option(TARNIS_CROSS "Build the Windows programs (plug-in, host simulator, deployer)" ON)

if(TARNIS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

add_subdirectory(core)
add_subdirectory(tests/native)
add_subdirectory(fuzz)
add_subdirectory(bench)
add_subdirectory(cli)
add_subdirectory(ledger)

if(TARNIS_CROSS)
  if(NOT TARNIS_CACHE)
    set(TARNIS_CACHE /var/cache/tarnis)
  endif()
  set(win64_dir ${CMAKE_BINARY_DIR}/win64)
  ExternalProject_Add(win64
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${win64_dir}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
               -DCMAKE_BUILD_TYPE=Release
               -DTARNIS_CACHE=${TARNIS_CACHE}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  set(ctest_includes "subdirs(\"${win64_dir}\")\n")
  set(TARNIS_E2E_OUT ${win64_dir}/e2e)
  add_subdirectory(tests/e2e)

  # The job file's bytes must not depend on the compiler: both builds print the same sheet.
  add_test(NAME job_text_same_in_native_and_windows_builds
    COMMAND ${CMAKE_COMMAND}
      -DNATIVE=$<TARGET_FILE:job_text_sample>
      -DWINE_RUN=${CMAKE_SOURCE_DIR}/scripts/wine-run.sh -DPREFIX=${win64_dir}/wineprefix
      -DWINDOWS=${win64_dir}/tests/win/job_text_sample_win.exe
      -P ${CMAKE_SOURCE_DIR}/cmake/compare_outputs.cmake)

  set(qt_prefix ${TARNIS_CACHE}/qt-5.15.8-i686-w64-mingw32-static-v1)
  if(EXISTS ${qt_prefix}/lib/cmake/Qt5/Qt5Config.cmake)
    set(win32_dir ${CMAKE_BINARY_DIR}/win32)
    ExternalProject_Add(win32
      DEPENDS win64
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${win32_dir}
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-i686.cmake
                 -DCMAKE_BUILD_TYPE=Release
                 -DCMAKE_PREFIX_PATH=${qt_prefix}
                 -DTARNIS_PLUGIN_BUILDS=${win64_dir}/plugin
                 -DTARNIS_HOSTSIM=${win64_dir}/hostsim/hostsim.exe
                 -DTARNIS_CACHE=${TARNIS_CACHE}
      BUILD_ALWAYS ON
      INSTALL_COMMAND "")
    string(APPEND ctest_includes "subdirs(\"${win32_dir}\")\n")
  else()
    message(WARNING "No static Qt in ${qt_prefix}: the deployer is not built (run scripts/setup.sh)")
  endif()

  # ctest in this tree also runs every test of the cross builds.
  file(WRITE ${CMAKE_BINARY_DIR}/cross-tests.cmake "${ctest_includes}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/cross-tests.cmake)
endif()

# The command-line program's tests, after the cross builds: one compares with their outputs.
add_subdirectory(tests/cli)
add_subdirectory(tests/ledger)
