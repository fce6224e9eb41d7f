target_sources(vistrel_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/xikeywatcher.cpp ${CMAKE_CURRENT_LIST_DIR}/xikeywatcher.h
)
target_link_libraries(vistrel_platform PUBLIC PkgConfig::XI)
