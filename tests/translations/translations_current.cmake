# Fails when a committed .ts file is not what lupdate makes of today's sources, or when a translation in it is
# unfinished or empty. Run as a script with LUPDATE, LUPDATE_PROJECT (the .cmake file CMake generated for
# lupdate), PROJECT_GENERATOR (Qt's GenerateLUpdateProject.cmake), TS_FILES, LUPDATE_OPTIONS and WORK_DIR.
foreach(variable IN ITEMS LUPDATE LUPDATE_PROJECT PROJECT_GENERATOR TS_FILES WORK_DIR)
    if(NOT ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()
if(NOT EXISTS "${LUPDATE}")
    message(FATAL_ERROR "lupdate is missing (Debian package qt6-l10n-tools): ${LUPDATE}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(project_json "${WORK_DIR}/project.json")
execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DIN_FILE=${LUPDATE_PROJECT}" "-DOUT_FILE=${project_json}" -P "${PROJECT_GENERATOR}"
    RESULT_VARIABLE generated)
if(NOT generated EQUAL 0)
    message(FATAL_ERROR "the lupdate project could not be written from ${LUPDATE_PROJECT}")
endif()

string(REPLACE " " ";" options "${LUPDATE_OPTIONS}")
set(problems "")
foreach(committed IN LISTS TS_FILES)
    get_filename_component(name "${committed}" NAME)
    set(fresh "${WORK_DIR}/${name}")
    file(COPY_FILE "${committed}" "${fresh}")
    execute_process(COMMAND "${LUPDATE}" -silent ${options} -project "${project_json}" -ts "${fresh}"
                    RESULT_VARIABLE updated ERROR_VARIABLE errors)
    if(NOT updated EQUAL 0)
        message(FATAL_ERROR "lupdate failed on ${name}: ${errors}")
    endif()
    file(READ "${committed}" committed_text)
    file(READ "${fresh}" fresh_text)
    if(NOT committed_text STREQUAL fresh_text)
        execute_process(COMMAND diff -u "${committed}" "${fresh}" OUTPUT_VARIABLE difference)
        string(APPEND problems "${name} is out of date with the sources "
                               "(cmake --build <build> --target update_translations, then translate):\n${difference}\n")
    endif()
    string(REGEX MATCHALL "<source>[^<]*</source>[^<]*(<comment>[^<]*</comment>[^<]*)?(<extracomment>[^<]*</extracomment>[^<]*)?<translation type=\"(unfinished|vanished|obsolete)\"" unfinished "${fresh_text}")
    string(REGEX MATCHALL "<source>[^<]*</source>[^<]*(<comment>[^<]*</comment>[^<]*)?(<extracomment>[^<]*</extracomment>[^<]*)?<translation></translation>" empty "${fresh_text}")
    foreach(entry IN LISTS unfinished empty)
        string(REGEX REPLACE "^<source>([^<]*)</source>.*" "\\1" source "${entry}")
        string(APPEND problems "${name}: no finished translation for \"${source}\"\n")
    endforeach()
endforeach()

if(problems)
    message(FATAL_ERROR "${problems}")
endif()
message(STATUS "the translations are up to date and finished: ${TS_FILES}")
