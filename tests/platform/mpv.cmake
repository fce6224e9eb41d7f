# The embedded player against real local streams under Xvfb.
vistrel_add_test(mpvplayer_test
    SOURCES mpvplayer_test.cpp localstreams.cpp localstreams.h pixelprobe.h
    LIBS vistrel_platform Qt6::Network Qt6::Test
    LABELS gui video
    TIMEOUT 180)
