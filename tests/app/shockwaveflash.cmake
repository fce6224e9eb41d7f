# Address whitelist and settings file: pure logic.
vistrel_add_test(shockwaveflash_unit_test
    SOURCES shockwaveflash_unit_test.cpp
    LIBS vistrel_video
    LABELS unit)

# The surface playing real local streams in a real window under Xvfb.
vistrel_add_test(shockwaveflash_test
    SOURCES shockwaveflash_test.cpp
            ${PROJECT_SOURCE_DIR}/tests/platform/localstreams.cpp
            ${PROJECT_SOURCE_DIR}/tests/platform/localstreams.h
            ${PROJECT_SOURCE_DIR}/tests/platform/pixelprobe.h
    LIBS vistrel_video Qt6::Network Qt6::Test
    LABELS gui video
    TIMEOUT 240)
target_include_directories(shockwaveflash_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
