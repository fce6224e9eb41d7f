# The one bounded asynchronous fetch the program's features share.
target_sources(vistrel_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/fetch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fetch.h
)
target_link_libraries(vistrel_platform PUBLIC Qt6::Network)
