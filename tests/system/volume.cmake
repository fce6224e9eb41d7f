vistrel_add_test(volumecontrol_unit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/volumecontrol_unit_test.cpp
  LIBS vistrel_system
  LABELS unit)

# Starts a private sound server of its own (pulseaudio, pactl). Also a unit
# test, so that the sanitizer run sees the mixer worker outlive its mixer.
vistrel_add_test(volumecontrol_sound_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/volumecontrol_sound_test.cpp
  LIBS vistrel_system
  LABELS sound unit
  ENV QT_QPA_PLATFORM=offscreen
  TIMEOUT 180)

# Not a test: measures the CPU cost of the one-second volume poll.
add_executable(vistrel_volume_idle_probe ${CMAKE_CURRENT_LIST_DIR}/volume_idle_probe.cpp)
target_link_libraries(vistrel_volume_idle_probe PRIVATE vistrel_system)
