# The real program started, signalled and started twice as separate
# processes; each needs the program built.
vistrel_add_test(startup_display_test
    SOURCES startup_display_test.cpp startupprocess.h
    LABELS unit)
vistrel_add_test(startup_signals_test
    SOURCES startup_signals_test.cpp startupprocess.h
    LABELS gui
    TIMEOUT 180)
vistrel_add_test(startup_instance_test
    SOURCES startup_instance_test.cpp startupprocess.h
    LIBS Qt6::Test
    LABELS gui
    TIMEOUT 180)
foreach(t startup_display_test startup_signals_test startup_instance_test)
  add_dependencies(${t} vistrel)
endforeach()

# A headless compositor with XWayland, a local catalogue and stream.
vistrel_add_test(startup_wayland_test
    SOURCES startup_wayland_test.cpp startupprocess.h ${PROJECT_SOURCE_DIR}/tests/platform/localstreams.cpp
    LIBS Qt6::Network
    LABELS gui net video
    TIMEOUT 180)
target_include_directories(startup_wayland_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
add_dependencies(startup_wayland_test vistrel)
