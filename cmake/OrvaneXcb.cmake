# xcb, found once for the whole tree: Orvane::Xcb (with ORVANE_HAS_XCB defined for whoever links it) and
# Orvane::XcbScreenSaver. Absent where there is no X11 (Windows, or a machine without the headers); the code
# that needs them then builds without its X11 part.
if(UNIX AND NOT APPLE)
    find_path(ORVANE_XCB_INCLUDE_DIR xcb/xcb.h)
    find_library(ORVANE_XCB_LIBRARY xcb)
    if(ORVANE_XCB_INCLUDE_DIR AND ORVANE_XCB_LIBRARY)
        add_library(Orvane::Xcb UNKNOWN IMPORTED)
        set_target_properties(Orvane::Xcb PROPERTIES
            IMPORTED_LOCATION ${ORVANE_XCB_LIBRARY}
            INTERFACE_INCLUDE_DIRECTORIES ${ORVANE_XCB_INCLUDE_DIR}
            INTERFACE_COMPILE_DEFINITIONS ORVANE_HAS_XCB)
        find_path(ORVANE_XCB_SCREENSAVER_INCLUDE_DIR xcb/screensaver.h)
        find_library(ORVANE_XCB_SCREENSAVER_LIBRARY xcb-screensaver)
        if(ORVANE_XCB_SCREENSAVER_INCLUDE_DIR AND ORVANE_XCB_SCREENSAVER_LIBRARY)
            add_library(Orvane::XcbScreenSaver UNKNOWN IMPORTED)
            set_target_properties(Orvane::XcbScreenSaver PROPERTIES
                IMPORTED_LOCATION ${ORVANE_XCB_SCREENSAVER_LIBRARY}
                INTERFACE_INCLUDE_DIRECTORIES ${ORVANE_XCB_SCREENSAVER_INCLUDE_DIR}
                INTERFACE_COMPILE_DEFINITIONS ORVANE_HAS_XCB_SCREENSAVER
                INTERFACE_LINK_LIBRARIES Orvane::Xcb)
        else()
            message(WARNING "xcb/screensaver.h or libxcb-screensaver (Debian package libxcb-screensaver0-dev) "
                            "not found: the lock will not come when the desktop is idle")
        endif()
    endif()
endif()
