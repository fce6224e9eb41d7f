vistrel_add_test(test_endtoend
    SOURCES test_endtoend.cpp ${PROJECT_SOURCE_DIR}/tests/platform/localstreams.cpp
    LIBS vistrel_app Qt6::Test
    LABELS gui net sound video
    TIMEOUT 180)
target_include_directories(test_endtoend PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
