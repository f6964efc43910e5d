# The manual page as plain text for Windows: no overstrike or colour, CR LF line ends.
# Run: cmake -DGROFF=<groff> -DSOURCE=<page> -DOUTPUT=<file> -P cmake/manual_text.cmake
execute_process(COMMAND ${GROFF} -t -man -Tascii -P-c -P-b -P-u ${SOURCE}
  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "groff could not format ${SOURCE}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
