vistrel_add_test(form4_test
    SOURCES form4_test.cpp
    LIBS vistrel_about
    LABELS unit)
