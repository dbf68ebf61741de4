# Pictures, program icon and version header for a target that builds the windows.
# Included from ui/CMakeLists.txt: lomtrak_add_resources(lomtrak_ui)
#   - ":/icons/00.svg" .. ":/icons/17.svg": the main window's image list
#   - ":/lomtrak.svg": the program icon (also the about box's picture)
#   - lomtrak_version.h: name, version and description taken from project()
set(LOMTRAK_RESOURCES_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(lomtrak_add_resources target)
  set(files lomtrak.svg)
  foreach(i RANGE 0 17)
    if(i LESS 10)
      set(i "0${i}")
    endif()
    list(APPEND files "icons/${i}.svg")
  endforeach()
  set(sources "")
  foreach(f IN LISTS files)
    list(APPEND sources "${LOMTRAK_RESOURCES_DIR}/${f}")
  endforeach()
  # The target form links the resources as an object library, so a static library keeps them.
  qt_add_resources(${target} lomtrak_pictures
    PREFIX "/"
    BASE "${LOMTRAK_RESOURCES_DIR}"
    FILES ${sources})

  set(LOMTRAK_NAME "${PROJECT_NAME}")
  set(LOMTRAK_RELEASE_DATE "9. 1. 2005")
  configure_file("${LOMTRAK_RESOURCES_DIR}/lomtrak_version.h.in"
                 "${CMAKE_CURRENT_BINARY_DIR}/generated/lomtrak_version.h" @ONLY)
  target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_BINARY_DIR}/generated")
endfunction()
