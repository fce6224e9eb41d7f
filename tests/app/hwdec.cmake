# Hardware-decoding setting read back from the real player under Xvfb.
vistrel_add_test(hwdec_test
    SOURCES hwdec_test.cpp ${PROJECT_SOURCE_DIR}/tests/platform/localstreams.cpp
    LIBS vistrel_video Qt6::Network Qt6::Test
    LABELS gui video)
target_include_directories(hwdec_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
