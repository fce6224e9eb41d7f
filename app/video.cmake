# The video surface and its helpers, a library of their own so tests and the
# zap benchmark link only what they exercise. Paths are relative to this file
# so it can be included from anywhere.
add_library(vistrel_video STATIC
    ${CMAKE_CURRENT_LIST_DIR}/shockwaveflash.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shockwaveflash.h
    ${CMAKE_CURRENT_LIST_DIR}/moviesettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/moviesettings.h
    ${CMAKE_CURRENT_LIST_DIR}/streamaddress.cpp
    ${CMAKE_CURRENT_LIST_DIR}/streamaddress.h
)
target_include_directories(vistrel_video PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vistrel_video PUBLIC vistrel_platform Qt6::Widgets)
