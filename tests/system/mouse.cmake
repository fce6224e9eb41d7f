vistrel_add_test(mouse_unit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mouse_unit_test.cpp ${CMAKE_CURRENT_LIST_DIR}/wheelwindow.h
  LIBS vistrel_system
  LABELS unit)

# Real wheel notches and window-manager state: Xvfb with openbox on DISPLAY.
vistrel_add_test(mouse_gui_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mouse_gui_test.cpp ${CMAKE_CURRENT_LIST_DIR}/wheelwindow.h
  LIBS vistrel_system
  LABELS gui)

vistrel_add_test(windowstyle_gui_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/windowstyle_gui_test.cpp
  LIBS vistrel_system
  LABELS gui)
