vistrel_add_test(update_anigif_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/anigif_test.cpp ${CMAKE_CURRENT_LIST_DIR}/gifbytes.h
    LIBS vistrel_update
    LABELS unit)

# Through a real main window, so the link between the two is tested too.
vistrel_add_test(update_form5_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/form5_test.cpp
    LIBS vistrel_app Qt6::Network
    LABELS gui net
    TIMEOUT 240)
