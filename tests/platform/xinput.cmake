# Offscreen, and with real X windows on an X server the test starts itself.
vistrel_add_test(xikeywatcher_unit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xikeywatcher_unit_test.cpp ${CMAKE_CURRENT_LIST_DIR}/xikeywatcher_ownx.h
  LIBS vistrel_platform
  LABELS unit)

# Real key events through xdotool: Xvfb (with openbox) on DISPLAY.
vistrel_add_test(xikeywatcher_gui_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xikeywatcher_gui_test.cpp
  LIBS vistrel_platform
  LABELS gui)
