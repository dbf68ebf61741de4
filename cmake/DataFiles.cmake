# The files of the Data folder that Lomtrak ships, read from data-files.txt:
#   LOMTRAK_DATA_FILES  their names
#   LOMTRAK_DATA_PATHS  their paths in the source tree
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/data-files.txt" LOMTRAK_DATA_FILES REGEX "^[^#]")
list(TRANSFORM LOMTRAK_DATA_FILES PREPEND "${PROJECT_SOURCE_DIR}/Data/"
     OUTPUT_VARIABLE LOMTRAK_DATA_PATHS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_LIST_DIR}/data-files.txt")

# Copies the Data files into `folder` whenever `target` has been built.
function(lomtrak_copy_data_files target folder)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LOMTRAK_DATA_PATHS} "${folder}"
    VERBATIM)
endfunction()
