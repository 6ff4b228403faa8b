# Wayland, found once for the whole tree: Orvane::WaylandClient, Orvane::WaylandServer (tests only) and
# Orvane::XkbCommon, and orvane_wayland_protocol() to turn a protocol file of Debian's wayland-protocols into
# code. Only public interfaces: libwayland, wayland-scanner and the protocol files; never Qt's private Wayland
# headers, which would tie the package to one Qt build. Absent where the development files are missing; the
# code that needs them then builds without its Wayland part.
if(UNIX AND NOT APPLE)
    find_package(PkgConfig QUIET)
endif()
if(PkgConfig_FOUND)
    pkg_check_modules(ORVANE_WAYLAND_CLIENT QUIET IMPORTED_TARGET wayland-client)
    pkg_check_modules(ORVANE_WAYLAND_SERVER QUIET IMPORTED_TARGET wayland-server)
    pkg_check_modules(ORVANE_XKBCOMMON QUIET IMPORTED_TARGET xkbcommon)
    pkg_get_variable(ORVANE_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
    find_program(ORVANE_WAYLAND_SCANNER wayland-scanner)
endif()

if(ORVANE_WAYLAND_CLIENT_FOUND AND ORVANE_XKBCOMMON_FOUND AND ORVANE_WAYLAND_SCANNER AND
   EXISTS "${ORVANE_WAYLAND_PROTOCOLS_DIR}/staging/ext-session-lock/ext-session-lock-v1.xml")
    add_library(Orvane::WaylandClient ALIAS PkgConfig::ORVANE_WAYLAND_CLIENT)
    add_library(Orvane::XkbCommon ALIAS PkgConfig::ORVANE_XKBCOMMON)
    set(ORVANE_HAS_WAYLAND ON)
else()
    set(ORVANE_HAS_WAYLAND OFF)
    message(WARNING "libwayland-client, xkbcommon, wayland-scanner or wayland-protocols 1.25 or later (Debian "
                    "packages libwayland-dev, libxkbcommon-dev, wayland-protocols) not found: under Wayland "
                    "the screen lock cannot lock the session through the compositor")
endif()
if(ORVANE_WAYLAND_SERVER_FOUND)
    add_library(Orvane::WaylandServer ALIAS PkgConfig::ORVANE_WAYLAND_SERVER)
endif()

# orvane_wayland_protocol(TARGET <target> PROTOCOL <staging/name/name-v1.xml or core> SIDE client|server)
# Adds the generated C code and header of one protocol to <target>; the header is <name>-<side>-protocol.h.
# PROTOCOL is relative to wayland-protocols' folder, or an absolute path.
function(orvane_wayland_protocol)
    cmake_parse_arguments(ARG "" "TARGET;PROTOCOL;SIDE" "" ${ARGN})
    if(IS_ABSOLUTE "${ARG_PROTOCOL}")
        set(xml "${ARG_PROTOCOL}")
    else()
        set(xml "${ORVANE_WAYLAND_PROTOCOLS_DIR}/${ARG_PROTOCOL}")
    endif()
    get_filename_component(name "${xml}" NAME_WE)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/wayland-${ARG_TARGET}")
    set(header "${out}/${name}-${ARG_SIDE}-protocol.h")
    set(code "${out}/${name}-${ARG_SIDE}-protocol.c")
    add_custom_command(
        OUTPUT "${header}" "${code}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${out}"
        COMMAND ${ORVANE_WAYLAND_SCANNER} ${ARG_SIDE}-header "${xml}" "${header}"
        COMMAND ${ORVANE_WAYLAND_SCANNER} private-code "${xml}" "${code}"
        DEPENDS "${xml}"
        VERBATIM)
    # The generated code is C; compiled as such, and its warnings are not ours.
    set_source_files_properties("${code}" PROPERTIES LANGUAGE C COMPILE_OPTIONS "-w")
    target_sources(${ARG_TARGET} PRIVATE "${header}" "${code}")
    target_include_directories(${ARG_TARGET} PRIVATE "${out}")
endfunction()
