target_sources(vistrel_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/mixerdevice.h
    ${CMAKE_CURRENT_LIST_DIR}/alsamixerhandle.cpp ${CMAKE_CURRENT_LIST_DIR}/alsamixerhandle.h
    ${CMAKE_CURRENT_LIST_DIR}/alsamixer.cpp ${CMAKE_CURRENT_LIST_DIR}/alsamixer.h
)
target_link_libraries(vistrel_platform PUBLIC PkgConfig::ALSA)
