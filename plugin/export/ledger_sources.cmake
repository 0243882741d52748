# The plug-in's half of the job ledger (issuing a number, recording a job file), named once: the
# plug-in compiles it, and tests/ledger_plugin compiles it on its own into a small Windows program.
set(TARNIS_PLUGIN_LEDGER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/job_ledger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ledger_setting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/odbc_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_passwords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_file_sha256.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workstation_names.cpp)
# Each source's header, and the plug-in's headers they include.
list(TRANSFORM TARNIS_PLUGIN_LEDGER_SOURCES REPLACE "\\.cpp$" ".h"
     OUTPUT_VARIABLE TARNIS_PLUGIN_LEDGER_HEADERS)
list(APPEND TARNIS_PLUGIN_LEDGER_HEADERS
  ${CMAKE_CURRENT_LIST_DIR}/kernel_handle.h
  ${CMAKE_CURRENT_LIST_DIR}/sentences.h)
