# The embedded stream player; every libmpv call of the program is in here.
# libmpv is loaded at run time (see mpvplayer.h): only its headers are used
# at build time.
target_sources(vistrel_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/mpvplayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mpvplayer.h
)
target_include_directories(vistrel_platform PRIVATE
    $<TARGET_PROPERTY:PkgConfig::MPV,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(vistrel_platform PUBLIC ${CMAKE_DL_LIBS})
