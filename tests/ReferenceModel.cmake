# The INI file as a plain list of lines, the encodings of data files and the list's save by them:
# the reference model, written apart from the core, that the one-pass engine is checked against
# by the tests and by fuzz/ini_fuzz.
if(NOT TARGET lomtrak_ini_document)
  add_library(lomtrak_ini_document STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ini_document.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reference_encoding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reference_save.cpp)
  target_link_libraries(lomtrak_ini_document PUBLIC lomtrak_core PRIVATE lomtrak_warnings)
endif()
