# Offscreen, and with real X windows on an X server the test starts itself.
vistrel_add_test(keyboardhandler_unit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/keyboardhandler_unit_test.cpp ${CMAKE_CURRENT_LIST_DIR}/escapetarget.h
  LIBS vistrel_system
  LABELS unit)
target_include_directories(keyboardhandler_unit_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)

# A second X client that holds the focus during the keyboard test.
add_executable(vistrel_keyecho ${CMAKE_CURRENT_LIST_DIR}/keyecho.cpp)
target_link_libraries(vistrel_keyecho PRIVATE Qt6::Widgets)

vistrel_add_test(keyboardhandler_gui_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/keyboardhandler_gui_test.cpp ${CMAKE_CURRENT_LIST_DIR}/escapetarget.h
  LIBS vistrel_system
  LABELS gui)
target_compile_definitions(keyboardhandler_gui_test PRIVATE KEYECHO_PATH="$<TARGET_FILE:vistrel_keyecho>")
add_dependencies(keyboardhandler_gui_test vistrel_keyecho)
