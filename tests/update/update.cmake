vistrel_add_test(update_anigif_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/anigif_test.cpp ${CMAKE_CURRENT_LIST_DIR}/gifbytes.h
    LIBS vistrel_update
    LABELS unit)

vistrel_add_test(update_form5_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/form5_test.cpp
    LIBS vistrel_update Qt6::Network
    LABELS gui net
    TIMEOUT 240)
