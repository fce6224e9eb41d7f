vistrel_add_test(gxcolors_test SOURCES gxcolors_test.cpp LIBS vistrel_gxbuttons LABELS unit)
vistrel_add_test(gxcanvas_test SOURCES gxcanvas_test.cpp LIBS vistrel_gxbuttons LABELS unit)
vistrel_add_test(gxrender_test SOURCES gxrender_test.cpp gxtestaccess.h LIBS vistrel_gxbuttons LABELS unit)
