# Run by `cmake --install`: the program's link in PREFIX/bin and its desktop
# entry, both of which need the prefix chosen at install time, and the icon
# cache.
# In: SNAPHARBOR_BUNDLE (the bundle's folder under the prefix) and
# SNAPHARBOR_DESKTOP_TEMPLATE.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

file(MAKE_DIRECTORY "${root}/bin")
set(link "${root}/bin/snapharbor")
message(STATUS "Installing: ${link} -> ../${SNAPHARBOR_BUNDLE}/bin/snapharbor")
file(REMOVE "${link}")
file(CREATE_LINK "../${SNAPHARBOR_BUNDLE}/bin/snapharbor" "${link}" SYMBOLIC)

set(SNAPHARBOR_EXEC "${CMAKE_INSTALL_PREFIX}/bin/snapharbor")
if(SNAPHARBOR_EXEC MATCHES "[ \t\"'\\\\$`]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" SNAPHARBOR_EXEC "${SNAPHARBOR_EXEC}")
  set(SNAPHARBOR_EXEC "\"${SNAPHARBOR_EXEC}\"")
endif()
set(entry "${root}/share/applications/snapharbor.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${SNAPHARBOR_DESKTOP_TEMPLATE}" "${entry}" @ONLY)

# The icon theme's cache, refreshed where the tool for it is there, so that
# menus and docks find the icon at once. Not in a staging folder (DESTDIR):
# there the package's own install step refreshes the system's cache.
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(SNAPHARBOR_ICON_CACHE_TOOL gtk-update-icon-cache)
  if(SNAPHARBOR_ICON_CACHE_TOOL)
    set(theme "${root}/share/icons/hicolor")
    message(STATUS "Refreshing the icon cache of ${theme}")
    execute_process(COMMAND "${SNAPHARBOR_ICON_CACHE_TOOL}" --quiet --force --ignore-theme-index
                            "${theme}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      message(WARNING "The icon cache of ${theme} was not refreshed: ${out}")
    endif()
  endif()
endif()
