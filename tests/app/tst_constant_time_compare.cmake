# The password check must compare keys in constant time: the password module calls OpenSSL's CRYPTO_memcmp,
# and neither it nor the object code that checks a password uses a comparison that stops at the first
# difference.
# Usage: cmake -DNM=<nm> -DLIBRARY=<the core library> -DMODULE=<the password module> -P tst_constant_time_compare.cmake
if(NOT NM OR NOT EXISTS "${NM}")
    message(FATAL_ERROR "nm is missing: '${NM}'")
endif()

set(early_exit_compare " U (memcmp|bcmp|strcmp|strncmp|qstrcmp|QtPrivate::compareMemory)(\\(.*)?")

# The undefined symbols nm lists for a file, one a line; `filter` keeps the lines of one object.
function(undefined_symbols result file filter)
    execute_process(COMMAND "${NM}" ${ARGN} -A -C "${file}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "nm could not read ${file}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    list(FILTER lines INCLUDE REGEX "${filter}")
    if(NOT lines)
        message(FATAL_ERROR "nothing of ${filter} in ${file}")
    endif()
    list(FILTER lines INCLUDE REGEX " U ")
    set(${result} ${lines} PARENT_SCOPE)
endfunction()

undefined_symbols(checker "${LIBRARY}" "PasswordHash\\.cpp\\.o")
undefined_symbols(module "${MODULE}" "." -D)
foreach(line IN LISTS checker module)
    string(REGEX REPLACE "@.*" "" line "${line}")
    if(line MATCHES "${early_exit_compare}$")
        message(FATAL_ERROR "the password check uses a comparison that is not constant-time: ${line}")
    endif()
endforeach()
list(FILTER module INCLUDE REGEX " U CRYPTO_memcmp(@|$)")
if(NOT module)
    message(FATAL_ERROR "the password module does not call CRYPTO_memcmp")
endif()
message(STATUS "the password check compares with CRYPTO_memcmp")
