# The bounded fetch against a real HTTP server on 127.0.0.1 in the test itself.
vistrel_add_test(fetch_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fetch_test.cpp
    LIBS vistrel_platform Qt6::Test
    LABELS unit net)
