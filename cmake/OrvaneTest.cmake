# Every test carries exactly one of these labels, so `ctest -L unit` runs the fast ones alone:
#   unit     offscreen and quick: Qt Test programs, and scripts that only read the sources or the build
#   e2e      the real program under a real X server or window manager, driven as a user drives it
#   package  the Debian package, installed into the machine
#   windows  the Windows sources under the MinGW-w64 cross compiler and Wine
set(ORVANE_TEST_LABELS unit e2e package windows)

# orvane_label_tests(LABEL test...)
# Gives tests declared with add_test() their one label.
function(orvane_label_tests label)
    if(NOT label IN_LIST ORVANE_TEST_LABELS)
        message(FATAL_ERROR "test label '${label}' is none of: ${ORVANE_TEST_LABELS}")
    endif()
    set_tests_properties(${ARGN} PROPERTIES LABELS ${label})
endfunction()

# orvane_add_test(NAME SOURCES file... LIBS lib... [ENVIRONMENT VAR=value...] [LABEL label])
# A Qt Test executable registered with CTest, labelled unit unless told otherwise. Tests run without a display
# and with a configuration folder of their own, so they never touch the user's real settings.
function(orvane_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(config_home ${CMAKE_BINARY_DIR}/test-config/${name})
    file(MAKE_DIRECTORY ${config_home})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${config_home};HOME=${config_home};${ARG_ENVIRONMENT}"
        TIMEOUT 300)
    orvane_label_tests(${ARG_LABEL} ${name})
endfunction()
