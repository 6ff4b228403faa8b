# Checks that the build links no Qt WebEngine into the program (LINKED: what it found, comma-separated) and
# that the program does not ask the dynamic loader for it, nor for libcrypto or Qt Network, while it does ask
# for Qt Widgets; and that the web engine module beside the program links Qt WebEngine, so the name pattern
# below is known to match.
# The bar may link Qt DBus (the login manager) only while Qt Gui links it anyway, so it maps no library more.
# Usage: cmake -DREADELF=readelf -DPROGRAM=path -DMODULE=path -DLINKED=items -DQT_GUI=path -P tst_linkage.cmake

# The NEEDED entries of an ELF file's dynamic section.
function(needed_libraries file result)
    execute_process(COMMAND ${READELF} --dynamic ${file} OUTPUT_VARIABLE dynamic ERROR_VARIABLE error
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "readelf cannot read ${file}: ${error}")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
    set(libraries)
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" library "${entry}")
        list(APPEND libraries ${library})
    endforeach()
    set(${result} ${libraries} PARENT_SCOPE)
endfunction()

set(web_engine "^libQt[0-9]*WebEngine")

if(LINKED)
    message(FATAL_ERROR "the build links Qt WebEngine into ${PROGRAM}: ${LINKED}")
endif()

needed_libraries(${PROGRAM} program_libraries)
if(NOT program_libraries MATCHES "(^|;)libQt[0-9]*Widgets")
    message(FATAL_ERROR "no Qt Widgets among the libraries of ${PROGRAM}; readelf gave: ${program_libraries}")
endif()
set(linked ${program_libraries})
list(FILTER linked INCLUDE REGEX ${web_engine})
if(linked)
    message(FATAL_ERROR "${PROGRAM} links Qt WebEngine (${linked}); the browser must reach it only through "
                        "the module loaded on first use")
endif()

# Neither does it link what it needs only now and then: libcrypto comes with the password module on the first
# hash or check, and the one-copy check needs no Qt Network.
set(occasional ${program_libraries})
list(FILTER occasional INCLUDE REGEX "^(libcrypto|libssl|libQt[0-9]*Network)")
if(occasional)
    message(FATAL_ERROR "${PROGRAM} links ${occasional}, which the resident bar must not map")
endif()

set(dbus ${program_libraries})
list(FILTER dbus INCLUDE REGEX "^libQt[0-9]*DBus")
if(dbus)
    needed_libraries(${QT_GUI} gui_libraries)
    list(GET dbus 0 dbus)
    list(FIND gui_libraries ${dbus} found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${PROGRAM} links ${dbus}, which Qt Gui (${QT_GUI}) does not map by itself: "
                            "${gui_libraries}")
    endif()
endif()

if(NOT EXISTS ${MODULE})
    message(FATAL_ERROR "the web engine module ${MODULE} is not beside the program")
endif()
needed_libraries(${MODULE} module_libraries)
list(FILTER module_libraries INCLUDE REGEX ${web_engine})
if(NOT module_libraries)
    message(FATAL_ERROR "the module ${MODULE} links no Qt WebEngine library matching ${web_engine}")
endif()
message(STATUS "${PROGRAM} links no Qt WebEngine; the module beside it links ${module_libraries}")
