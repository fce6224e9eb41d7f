# Installs the current build into a temporary prefix and starts the installed
# program the way a user does: the command on PATH, from an unrelated folder.
vistrel_add_test(packaging_install_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/install_test.cpp
    LABELS gui net
    TIMEOUT 180)
target_compile_definitions(packaging_install_test PRIVATE VISTREL_CMAKE_COMMAND="${CMAKE_COMMAND}")
# It installs the program, so the program must be built first.
add_dependencies(packaging_install_test vistrel)
