vistrel_add_test(test_form1catalogue SOURCES test_form1catalogue.cpp LIBS vistrel_app LABELS unit)
vistrel_add_test(test_form1startup SOURCES test_form1startup.cpp LIBS vistrel_app LABELS gui video)
vistrel_add_test(test_form1layout SOURCES test_form1layout.cpp LIBS vistrel_app LABELS gui video TIMEOUT 180)
vistrel_add_test(test_form1system
    SOURCES test_form1system.cpp ${PROJECT_SOURCE_DIR}/tests/platform/localstreams.cpp
    LIBS vistrel_app Qt6::Test
    LABELS gui net sound video
    TIMEOUT 240)
target_include_directories(test_form1system PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
