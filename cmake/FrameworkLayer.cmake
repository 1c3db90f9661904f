# The layer helpers. They find everything from this file's own place
# (CMAKE_CURRENT_FUNCTION_LIST_DIR), never from the project's, so framework/
# can be added from any CMake project (add_subdirectory(<path>/framework
# <binary dir>)).

# layer_include_check(<target> <layer> <allowed layers> <sources>)
#
# Adds the custom target <target>, which runs CheckLayerIncludes.cmake on
# sources: each may include only the layers in allowed (its own among them).
# Make a library depend on it so that a wrong-way include fails the build
# before the library compiles.
function(layer_include_check target layer allowed sources)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  set(check ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckLayerIncludes.cmake)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${layer} "-DALLOWED=${allowed}" "-DSOURCES=${sources}"
            -DSTAMP=${stamp} -P ${check}
    DEPENDS ${sources} ${check}
    COMMENT "Checking the includes of ${layer}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${stamp})
endfunction()

# framework_layer(<layer> [USES <lower layers>...] [LINKS <libraries>...])
#
# Builds framework/<layer>/ as the static library fw_<layer> from every source
# in its folder. USES names the framework layers it may include and links;
# LINKS the outside libraries it needs. The include check runs before the
# layer compiles, so a wrong-way include fails the build.
function(framework_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "USES;LINKS")
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  layer_include_check(fw_${layer}_includes ${layer} "${layer};${ARG_USES}" "${sources}")
  add_library(fw_${layer} STATIC)
  target_sources(fw_${layer} PRIVATE ${sources})
  add_dependencies(fw_${layer} fw_${layer}_includes)
  # Sources include "framework/<layer>/X.h" from the folder holding framework/.
  get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ABSOLUTE)
  target_include_directories(fw_${layer} PUBLIC ${root})
  # C++20, and Int32 arithmetic that wraps on purpose (inline in headers too),
  # whatever the including project sets.
  target_compile_features(fw_${layer} PUBLIC cxx_std_20)
  target_compile_options(fw_${layer} PUBLIC -fwrapv)
  set_target_properties(fw_${layer} PROPERTIES AUTOMOC ON)
  list(TRANSFORM ARG_USES PREPEND fw_ OUTPUT_VARIABLE used_targets)
  target_link_libraries(fw_${layer} PUBLIC ${used_targets} ${ARG_LINKS})
endfunction()
