vistrel_add_test(gxcolors_test SOURCES gxcolors_test.cpp LIBS vistrel_gxbuttons LABELS unit)
vistrel_add_test(gxcanvas_test SOURCES gxcanvas_test.cpp LIBS vistrel_gxbuttons LABELS unit)
vistrel_add_test(gxrender_test SOURCES gxrender_test.cpp gxtestaccess.h LIBS vistrel_gxbuttons LABELS unit)
vistrel_add_test(gxshape_test SOURCES gxshape_test.cpp gxtestaccess.h LIBS vistrel_gxbuttons LABELS unit)
vistrel_add_test(gxsetters_test SOURCES gxsetters_test.cpp gxtestaccess.h LIBS vistrel_gxbuttons LABELS unit)
vistrel_add_test(gxpersist_test SOURCES gxpersist_test.cpp gxtestaccess.h LIBS vistrel_gxbuttons LABELS unit)
# The main window's design table and the pictures it names, under the
# resource paths the program uses.
qt_add_resources(gxpersist_test "gxdesign" PREFIX "/design" BASE ${PROJECT_SOURCE_DIR}/app
    FILES ${PROJECT_SOURCE_DIR}/app/form1.buttons.json)
qt_add_resources(gxpersist_test "gxassets" PREFIX "/assets" BASE ${PROJECT_SOURCE_DIR}/assets
    FILES ${PROJECT_SOURCE_DIR}/assets/fullscreen.bmp ${PROJECT_SOURCE_DIR}/assets/ontop.bmp
          ${PROJECT_SOURCE_DIR}/assets/strip.gif)
vistrel_add_test(gxshape_gui_test SOURCES gxshape_gui_test.cpp LIBS vistrel_gxbuttons LABELS gui)
vistrel_add_test(gxinput_test SOURCES gxinput_test.cpp gxeventlog.h gxtestaccess.h LIBS vistrel_gxbuttons LABELS unit)
vistrel_add_test(gxgroup_test SOURCES gxgroup_test.cpp gxeventlog.h LIBS vistrel_gxbuttons LABELS unit)
vistrel_add_test(gxinput_gui_test SOURCES gxinput_gui_test.cpp gxeventlog.h LIBS vistrel_gxbuttons LABELS gui)
