# What a Windows build installs and packs: velmorique.exe, the README, the licence, and the manual as
# plain text with CR LF line ends, in a zip (cpack -G ZIP in the build folder).
find_program(GROFF_PROGRAM groff)
if(GROFF_PROGRAM)
  set(manual_text ${CMAKE_BINARY_DIR}/velmorique.txt)
  add_custom_command(OUTPUT ${manual_text}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF_PROGRAM} -DSOURCE=${CMAKE_SOURCE_DIR}/doc/velmorique.1
            -DOUTPUT=${manual_text} -P ${CMAKE_SOURCE_DIR}/cmake/manual_text.cmake
    DEPENDS doc/velmorique.1 cmake/manual_text.cmake VERBATIM)
  add_custom_target(manual_text ALL DEPENDS ${manual_text})
else()
  message(STATUS "groff not found: the package carries the manual page's source, not its text (Debian: groff-base)")
  set(manual_text ${CMAKE_SOURCE_DIR}/doc/velmorique.1)
endif()

install(TARGETS velmorique RUNTIME DESTINATION .)
install(FILES README.md LICENSE ${manual_text} DESTINATION .)

set(CPACK_PACKAGE_NAME velmorique)
set(CPACK_PACKAGE_VENDOR "Velmorique")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows the sixteen low-order bits of a number")
set(CPACK_PACKAGE_FILE_NAME velmorique-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
