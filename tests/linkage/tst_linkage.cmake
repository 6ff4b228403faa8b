# Checks that the build links no Qt WebEngine into the program (LINKED: what it found, comma-separated) and
# that the program does not ask the dynamic loader for it, nor for libcrypto or Qt Network, while it does ask
# for Qt Widgets; and that the web engine module beside the program links Qt WebEngine, so the name pattern
# below is known to match.
# The bar may link Qt DBus (the login manager) only while Qt Gui links it anyway, so it maps no library more.
# Then the rooms of app/: what the Qt Core rooms, the crypto module and the rest may link and include.
# The `orvane` command (HANDOVER) needs no Qt at all.
# Usage: cmake -DREADELF=readelf -DPROGRAM=path -DHANDOVER=path -DMODULE=path (empty without Qt WebEngine) -DLINKED=items
#   -DQT_GUI=path -DSOURCE_DIR=path -DCRYPTO=path -DPAM=path -DCORE_LINKED=items -DCRYPTO_LINKED=items
#   -DDIRECT_LINKS=target=item|item,... -DQT_GUI_HEADERS=dir -DQT_WIDGETS_HEADERS=dir
#   -DGUARD=path (empty without xcb) -DGUARD_LINKED=items -P tst_linkage.cmake

cmake_minimum_required(VERSION 3.25)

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

# The command a key binding or a sleep hook runs hands its request over without loading Qt.
needed_libraries(${HANDOVER} handover_libraries)
set(handover_qt ${handover_libraries})
list(FILTER handover_qt INCLUDE REGEX "^(libQt|libcrypto|libxcb)")
if(handover_qt OR NOT handover_libraries MATCHES "(^|;)libc\\.so")
    message(FATAL_ERROR "${HANDOVER} must need libc and no Qt, xcb or libcrypto; readelf gave: ${handover_libraries}")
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

if(MODULE)
    if(NOT EXISTS ${MODULE})
        message(FATAL_ERROR "the web engine module ${MODULE} is not beside the program")
    endif()
    needed_libraries(${MODULE} module_libraries)
    list(FILTER module_libraries INCLUDE REGEX ${web_engine})
    if(NOT module_libraries)
        message(FATAL_ERROR "the module ${MODULE} links no Qt WebEngine library matching ${web_engine}")
    endif()
    message(STATUS "${PROGRAM} links no Qt WebEngine; the module beside it links ${module_libraries}")
else()
    message(STATUS "built without Qt WebEngine: no browser module to check")
endif()

# The rooms of app/.
string(REPLACE "," ";" CORE_LINKED "${CORE_LINKED}")
string(REPLACE "," ";" CRYPTO_LINKED "${CRYPTO_LINKED}")
string(REPLACE "," ";" DIRECT_LINKS "${DIRECT_LINKS}")
string(REPLACE "," ";" GUARD_LINKED "${GUARD_LINKED}")
set(broken)

# The Qt Core rooms: the store, the password work, launching, the icon names of a command, the services'
# interfaces and the icon theme readers run without a window system, in the tests that link them alone and in
# the password child. CORE_LINKED holds what orvane_core and orvane_icontheme link.
set(forbidden ${CORE_LINKED})
list(FILTER forbidden INCLUDE REGEX "^(Qt6::(Gui|Widgets|DBus|WebEngine.*)|Orvane::Xcb.*|OpenSSL::.*)$")
if(forbidden)
    list(APPEND broken "orvane_core or orvane_icontheme links ${forbidden}")
endif()
if(NOT "Qt6::Core" IN_LIST CORE_LINKED)
    list(APPEND broken "orvane_core does not link Qt6::Core, so the check of what it links read nothing")
endif()

# The crypto module is loaded into a process whose Qt it must not meet.
set(forbidden ${CRYPTO_LINKED})
list(FILTER forbidden INCLUDE REGEX "^Qt")
if(forbidden)
    list(APPEND broken "orvane_crypto links ${forbidden}")
endif()
needed_libraries(${CRYPTO} crypto_libraries)
set(forbidden ${crypto_libraries})
list(FILTER forbidden INCLUDE REGEX "^libQt")
if(forbidden)
    list(APPEND broken "${CRYPTO} needs ${forbidden}")
endif()
if(NOT crypto_libraries MATCHES "(^|;)libcrypto")
    list(APPEND broken "${CRYPTO} needs no libcrypto, so the check of what it needs read nothing")
endif()

# The login password's module, loaded by the password child alone, brings libpam and no Qt.
needed_libraries(${PAM} pam_libraries)
set(forbidden ${pam_libraries})
list(FILTER forbidden INCLUDE REGEX "^(libQt|libcrypto)")
if(forbidden)
    list(APPEND broken "${PAM} needs ${forbidden}")
endif()
if(NOT pam_libraries MATCHES "(^|;)libpam\\.")
    list(APPEND broken "${PAM} needs no libpam, so the check of what it needs read nothing")
endif()

# The lock guard holds the lock when the bar has died, and holds no Qt.
if(GUARD)
    set(forbidden ${GUARD_LINKED})
    list(FILTER forbidden INCLUDE REGEX "^Qt")
    if(forbidden)
        list(APPEND broken "orvane_lock_guard links ${forbidden}")
    endif()
    needed_libraries(${GUARD} guard_libraries)
    set(forbidden ${guard_libraries})
    list(FILTER forbidden INCLUDE REGEX "^libQt")
    if(forbidden)
        list(APPEND broken "${GUARD} needs ${forbidden}")
    endif()
    if(NOT guard_libraries MATCHES "(^|;)libxcb")
        list(APPEND broken "${GUARD} needs no libxcb, so the check of what it needs read nothing")
    endif()
endif()

# xcb only in desktop/ and the lock (its guard too).
foreach(row IN LISTS DIRECT_LINKS)
    string(REGEX REPLACE "=.*" "" target "${row}")
    string(REGEX REPLACE "^[^=]*=" "" items "${row}")
    string(REPLACE "|" ";" items "${items}")
    if(items MATCHES "Orvane::Xcb" AND NOT target MATCHES "^orvane_(desktop|lock|lock_guard)$")
        list(APPEND broken "${target} links xcb; only desktop/ and the lock may")
    endif()
endforeach()

# Headers, read from the sources as they are now: a room that includes what it may not link would only fail
# to build once its include paths let it.
file(GLOB gui_names RELATIVE ${QT_GUI_HEADERS} ${QT_GUI_HEADERS}/*)
file(GLOB widgets_names RELATIVE ${QT_WIDGETS_HEADERS} ${QT_WIDGETS_HEADERS}/*)
if(NOT "QWidget" IN_LIST widgets_names OR NOT "QPixmap" IN_LIST gui_names)
    list(APPEND broken "no Qt Gui or Widgets headers in ${QT_GUI_HEADERS} and ${QT_WIDGETS_HEADERS}")
endif()
set(window_headers ${gui_names} ${widgets_names} QtGui QtWidgets)

# The headers a source file includes with angle brackets, as written ("QtWidgets/QWidget", "xcb/xcb.h").
function(included_headers file result)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
    set(headers)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>.*" "\\1" header "${line}")
        list(APPEND headers ${header})
    endforeach()
    set(${result} ${headers} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE product_sources ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/about/*.cpp
     ${SOURCE_DIR}/about/*.h ${SOURCE_DIR}/browser/*.cpp ${SOURCE_DIR}/browser/*.h ${SOURCE_DIR}/lock/*.cpp
     ${SOURCE_DIR}/lock/*.h ${SOURCE_DIR}/userbuttons/*.cpp ${SOURCE_DIR}/userbuttons/*.h ${SOURCE_DIR}/bar/*.cpp
     ${SOURCE_DIR}/bar/*.h ${SOURCE_DIR}/startup/*.cpp ${SOURCE_DIR}/startup/*.h)
foreach(file IN LISTS product_sources)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    included_headers(${file} headers)
    foreach(header IN LISTS headers)
        string(REGEX REPLACE "^Qt(Gui|Widgets)/" "" bare "${header}")
        if(name MATCHES "^app/password/crypto/")
            if(header MATCHES "^Q")
                list(APPEND broken "${name} includes <${header}>: the crypto module uses no Qt")
            endif()
        elseif(name MATCHES "^lock/guard/")
            if(header MATCHES "^Q")
                list(APPEND broken "${name} includes <${header}>: the lock guard uses no Qt")
            endif()
        elseif(name MATCHES "^app/(core|store|password|launch|iconnames|icontheme)/")
            if(header MATCHES "^Qt(Gui|Widgets)/" OR bare IN_LIST window_headers)
                list(APPEND broken "${name} includes <${header}>, from Qt Gui or Widgets")
            endif()
        endif()
        if(header MATCHES "^xcb/" AND NOT name MATCHES "^(app/desktop|lock)/")
            list(APPEND broken "${name} includes <${header}>; only desktop/ and the lock use xcb")
        endif()
        # The lock process alone speaks Wayland, and the idle watch beside the desktop's other services.
        if(header MATCHES "^(wayland-|xkbcommon/)" AND NOT name MATCHES "^(lock/wayland/|app/desktop/WaylandIdleWatch)")
            list(APPEND broken "${name} includes <${header}>; only lock/wayland/ and the idle watch use Wayland")
        endif()
    endforeach()
endforeach()

if(broken)
    list(JOIN broken "\n  " broken)
    message(FATAL_ERROR "the rooms of app/ break their rules:\n  ${broken}")
endif()
list(LENGTH product_sources count)
message(STATUS "the rooms of app/ keep their rules (${count} source files read)")
