# The demo that run.sh starts: generated channels served as endless live streams.
vistrel_add_test(scripts_livedemo_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/livedemo_test.cpp
    LIBS vistrel_catalogue Qt6::Network
    LABELS net
    TIMEOUT 300)
