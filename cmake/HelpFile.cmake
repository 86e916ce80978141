# The help window's data file. app/help/help.json is the readable source; the build scrambles
# it with the key below into ${CMAKE_BINARY_DIR}/xollint.dat, which scripts/run.sh and
# scripts/screenshot.sh put into the program's working folder. The key is compiled into the
# program from here and nowhere else; it only keeps the file from being edited by hand.
set(TREVANO_HELP_KEY "Trv5Hx9Qm2Lc7" CACHE STRING
    "Key of the help data file xollint.dat: 13 ASCII letters or digits")
string(LENGTH "${TREVANO_HELP_KEY}" help_key_length)
if(NOT help_key_length EQUAL 13 OR NOT TREVANO_HELP_KEY MATCHES "^[A-Za-z0-9]+$")
    message(FATAL_ERROR "TREVANO_HELP_KEY must be 13 ASCII letters or digits, "
                        "not \"${TREVANO_HELP_KEY}\".")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/HelpFileKey.cpp.in
               ${CMAKE_BINARY_DIR}/generated/HelpFileKey.cpp @ONLY)
target_sources(trevanolib PRIVATE ${CMAKE_BINARY_DIR}/generated/HelpFileKey.cpp)

set(TREVANO_HELP_SOURCE ${CMAKE_SOURCE_DIR}/app/help/help.json)
set(TREVANO_HELP_FILE ${CMAKE_BINARY_DIR}/xollint.dat)
add_custom_command(
    OUTPUT ${TREVANO_HELP_FILE}
    COMMAND trevano-helpfile ${TREVANO_HELP_SOURCE} ${TREVANO_HELP_FILE}
    DEPENDS trevano-helpfile ${TREVANO_HELP_SOURCE}
    COMMENT "Scrambling the help file xollint.dat"
    VERBATIM)
add_custom_target(trevano_helpfile ALL DEPENDS ${TREVANO_HELP_FILE})
add_dependencies(trevano trevano_helpfile)
