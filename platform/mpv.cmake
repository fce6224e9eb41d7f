# The embedded stream player; every libmpv call of the program is in here.
target_sources(vistrel_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/mpvplayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mpvplayer.h
)
target_link_libraries(vistrel_platform PUBLIC PkgConfig::MPV)
