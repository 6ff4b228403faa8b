# orvane_add_test(NAME SOURCES file... LIBS lib... [ENVIRONMENT VAR=value...])
# A Qt Test executable registered with CTest. Tests run without a display and with a configuration folder of
# their own, so they never touch the user's real settings.
function(orvane_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(config_home ${CMAKE_BINARY_DIR}/test-config/${name})
    file(MAKE_DIRECTORY ${config_home})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${config_home};HOME=${config_home};${ARG_ENVIRONMENT}"
        TIMEOUT 300)
endfunction()
