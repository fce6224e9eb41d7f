vistrel_add_test(volumecontrol_unit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/volumecontrol_unit_test.cpp
  LIBS vistrel_system
  LABELS unit)

# Starts a private sound server of its own (pulseaudio, pactl).
vistrel_add_test(volumecontrol_sound_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/volumecontrol_sound_test.cpp
  LIBS vistrel_system
  LABELS sound
  ENV QT_QPA_PLATFORM=offscreen
  TIMEOUT 180)
