# Run by CPack once the package's files are staged in CPACK_TEMPORARY_DIRECTORY, before the package is written:
# adds the shared libraries the staged ELF files need, with their versions from dpkg-shlibdeps, to
# CPACK_DEBIAN_PACKAGE_DEPENDS.
# CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS would do the same, but wherever it meets a shared object under
# /usr/lib it also writes a postinst and a postrm that call ldconfig, with no switch to turn that off. The
# program's modules in /usr/lib/orvane are loaded by path, never through the loader's cache, so those scripts
# would only run ldconfig for nothing at every install and removal.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
set(binaries)
foreach(path IN LISTS staged)
    if(IS_SYMLINK "${root}/${path}")
        continue()
    endif()
    file(READ "${root}/${path}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        list(APPEND binaries "${path}")
    endif()
endforeach()
if(NOT binaries)
    message(FATAL_ERROR "no ELF file among the staged files in ${root}")
endif()

find_program(shlibdeps dpkg-shlibdeps)
if(NOT shlibdeps)
    message(FATAL_ERROR "dpkg-shlibdeps (Debian package dpkg-dev) is missing")
endif()
# dpkg-shlibdeps wants a source package's debian/control where it runs, and a DEBIAN folder to find the
# package's root; neither may stay in the package.
file(WRITE "${root}/debian/control" "")
file(MAKE_DIRECTORY "${root}/DEBIAN")
execute_process(COMMAND "${shlibdeps}" --ignore-missing-info -O ${binaries}
                WORKING_DIRECTORY "${root}"
                OUTPUT_VARIABLE substitution
                ERROR_VARIABLE problems
                RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${root}/debian" "${root}/DEBIAN")
if(NOT status EQUAL 0 OR NOT substitution MATCHES "^shlibs:Depends=(.+)$")
    message(FATAL_ERROR "dpkg-shlibdeps failed (${status}): ${problems}${substitution}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${CMAKE_MATCH_1}")
