# The native build: the pure core, its tests, fuzzer and benchmark, and the two cross builds.
include(ExternalProject)

option(TARNIS_SANITIZE "Build the native core and its tests with ASan and UBSan" ON)
option(TARNIS_CROSS "Build the Windows programs (plug-in, host simulator, deployer)" ON)

if(TARNIS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  # A sanitized program is for the tests: several times slower, and its leak checker may turn a
  # library's allocation into a failure after every output was written. What users install is the
  # optimised build (build/release beside the tests' build, or a tree configured without them).
  install(CODE "message(FATAL_ERROR \"This tree is built with the sanitizers, for the tests: \"
                \"install from the optimised build instead (cmake --install build/release)\")")
endif()

add_subdirectory(core)
add_subdirectory(tests/native)
add_subdirectory(fuzz)
add_subdirectory(bench)
add_subdirectory(cli)
add_subdirectory(ledger)

# With the sanitizers on, the optimised program that users run and the package is built from is a
# second native tree in release/, configured apart: the sanitizer and optimisation flags are the
# whole tree's, so one tree cannot hold both. Only the program and its manual page are built there.
option(TARNIS_RELEASE_BUILD "With TARNIS_SANITIZE: also build the optimised tarnis in release/" ON)
if(TARNIS_SANITIZE AND TARNIS_RELEASE_BUILD)
  set(TARNIS_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)
  if(CMAKE_GENERATOR MATCHES "Make")
    set(release_build $(MAKE) tarnis tarnis_man)  # shares the parent's job slots
  else()
    set(release_build ${CMAKE_COMMAND} --build <BINARY_DIR> --target tarnis tarnis_man)
  endif()
  ExternalProject_Add(release
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${TARNIS_RELEASE_DIR}
    CMAKE_ARGS -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
               -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
               -DCMAKE_BUILD_TYPE=Release
               -DTARNIS_SANITIZE=OFF
               -DTARNIS_CROSS=OFF
    BUILD_COMMAND ${release_build}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endif()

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
add_subdirectory(tests/ledger_plugin)
if(TARNIS_RELEASE_DIR)
  add_subdirectory(tests/package)
endif()

include(${CMAKE_SOURCE_DIR}/cmake/package.cmake)
