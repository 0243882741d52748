# json_headers: nlohmann/json, header-only in /usr/include. Only its own folder is linked into the
# build tree, since all of /usr/include must not reach a Windows build. Included wherever a target
# needs it; the first include defines it.
if(NOT TARGET json_headers)
  set(json_include ${CMAKE_BINARY_DIR}/json-include)
  file(MAKE_DIRECTORY ${json_include})
  file(CREATE_LINK /usr/include/nlohmann ${json_include}/nlohmann SYMBOLIC)
  add_library(json_headers INTERFACE)
  target_include_directories(json_headers SYSTEM INTERFACE ${json_include})
endif()
