# Fails unless a native program and a Windows program (run under Wine) print the same bytes.
#   -DNATIVE=program -DWINE_RUN=scripts/wine-run.sh -DPREFIX=wineprefix -DWINDOWS=program.exe
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NATIVE} OUTPUT_VARIABLE native RESULT_VARIABLE native_failed)
execute_process(COMMAND ${WINE_RUN} ${PREFIX} ${WINDOWS} OUTPUT_VARIABLE windows
                RESULT_VARIABLE windows_failed)
if(native_failed OR windows_failed)
  message(FATAL_ERROR "a program failed: native ${native_failed}, windows ${windows_failed}")
endif()
if(NOT native STREQUAL windows)
  message(FATAL_ERROR "outputs differ:\n${native}\n---\n${windows}")
endif()
string(LENGTH "${native}" length)
message(STATUS "identical, ${length} bytes")
