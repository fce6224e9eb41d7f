vistrel_add_test(logging_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/logging_test.cpp
    LIBS vistrel_platform
    LABELS unit)
