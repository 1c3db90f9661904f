# Fails when a source of one layer includes a header of a layer it may not
# see, or a Qt Widgets header outside the framework's ui layer. The layers are
# the framework's folders and the program's folders:
#   cmake -DLAYER=net -DALLOWED="runtime;text;net" -DSOURCES="a.cpp;b.h"
#         -DSTAMP=out.stamp -P CheckLayerIncludes.cmake
#   cmake -DLAYER=main_window -DALLOWED="runtime;...;ui;ui_tables;about_window;main_window" ...
cmake_minimum_required(VERSION 3.25)
set(all_layers runtime text net files picture classes ui)
# The program's folders, lowest first (see the top CMakeLists.txt).
set(program_layers ui_tables about_window main_window app)
set(widgets_headers QWidget QApplication QMainWindow QMenu QMenuBar QAction QLabel
    QPushButton QLineEdit QMessageBox QVBoxLayout QLayout QAbstractButton QtWidgets)
set(faults "")
foreach(src IN LISTS SOURCES)
  file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "\"framework/([a-z]+)/")
      set(used "${CMAKE_MATCH_1}")
      if(NOT used IN_LIST all_layers)
        list(APPEND faults "${src}: ${line} (no such layer)")
      elseif(NOT used IN_LIST ALLOWED)
        list(APPEND faults "${src}: ${line} (layer ${LAYER} may not include ${used})")
      endif()
    elseif(line MATCHES "\"framework/[^/\"]+\"")
      list(APPEND faults "${src}: ${line} (framework headers live in a layer folder)")
    elseif(line MATCHES "\"([a-z_]+)/[^\"]+\"")
      set(used "${CMAKE_MATCH_1}")
      if(used IN_LIST program_layers AND NOT used IN_LIST ALLOWED)
        list(APPEND faults "${src}: ${line} (layer ${LAYER} may not include ${used})")
      endif()
    endif()
    if(LAYER IN_LIST all_layers AND NOT LAYER STREQUAL "ui"
       AND line MATCHES "<(QtWidgets/)?([A-Za-z]+)>")
      if(CMAKE_MATCH_1 OR CMAKE_MATCH_2 IN_LIST widgets_headers)
        list(APPEND faults "${src}: ${line} (only the ui layer uses Qt Widgets)")
      endif()
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Layer rule broken:\n  ${text}")
endif()
file(WRITE "${STAMP}" "ok\n")
