# Pictures, program icon and version header for a target that builds the windows.
# Included from ui/CMakeLists.txt: lomtrak_add_resources(lomtrak_ui)
#   - ":/icons/00.png" .. ":/icons/17.png" (with @2x forms): the main window's image list,
#     rendered from icons/NN.svg at build time, each with its pixels in ":/icons/NN.pixels"
#   - ":/lomtrak.svg": the program icon, the about box's picture; ":/lomtrak-N.png" the same
#     rendered at the sizes a window icon is shown in
#   - lomtrak_version.h: name, version and description taken from project()
set(LOMTRAK_RESOURCES_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(lomtrak_add_resources target)
  set(svgs "")
  set(pictures "")
  set(rendered "${CMAKE_CURRENT_BINARY_DIR}/pictures")
  foreach(i RANGE 0 17)
    if(i LESS 10)
      set(i "0${i}")
    endif()
    list(APPEND svgs "${LOMTRAK_RESOURCES_DIR}/icons/${i}.svg")
    list(APPEND pictures "${rendered}/icons/${i}.png" "${rendered}/icons/${i}@2x.png"
         "${rendered}/icons/${i}.pixels" "${rendered}/icons/${i}@2x.pixels")
  endforeach()
  set(iconSizes 16 24 32 48 64 128 256)
  set(programIcons "")
  foreach(size IN LISTS iconSizes)
    list(APPEND programIcons "${rendered}/lomtrak-${size}.png")
  endforeach()
  string(REPLACE ";" "," iconSizeList "${iconSizes}")
  # Painting ready PNG files costs a start far less than the SVG engine (tools/render_icons).
  add_custom_command(
    OUTPUT ${pictures} ${programIcons}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${rendered}/icons"
    COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:render_icons> "${rendered}/icons" 16 ${svgs}
    COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:render_icons> "${rendered}" ${iconSizeList}
            "${LOMTRAK_RESOURCES_DIR}/lomtrak.svg"
    DEPENDS render_icons ${svgs} "${LOMTRAK_RESOURCES_DIR}/lomtrak.svg"
    COMMENT "Rendering the pictures"
    VERBATIM)
  # The target form links the resources as an object library, so a static library keeps them.
  qt_add_resources(${target} lomtrak_pictures
    PREFIX "/"
    BASE "${LOMTRAK_RESOURCES_DIR}"
    FILES "${LOMTRAK_RESOURCES_DIR}/lomtrak.svg")
  qt_add_resources(${target} lomtrak_rendered_pictures
    PREFIX "/"
    BASE "${rendered}"
    FILES ${pictures} ${programIcons})
  target_link_libraries(${target} PUBLIC lomtrak_version)
endfunction()

# The version header as a target of its own: the camera module names the version too.
set(LOMTRAK_NAME "${PROJECT_NAME}")
set(LOMTRAK_RELEASE_DATE "9. 1. 2005")
configure_file("${LOMTRAK_RESOURCES_DIR}/lomtrak_version.h.in"
               "${PROJECT_BINARY_DIR}/generated/lomtrak_version.h" @ONLY)
add_library(lomtrak_version INTERFACE)
target_include_directories(lomtrak_version INTERFACE "${PROJECT_BINARY_DIR}/generated")
