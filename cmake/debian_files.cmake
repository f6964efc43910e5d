# The files a Debian package must carry beside the program (copyright, changelog), made in
# the build folder. Run as a script: cmake -DLICENSE=... -DCHANGELOG=... -DOUTPUT_DIR=...
# -DGZIP=... -P debian_files.cmake
#
# The copyright file is LICENSE in Debian's machine-readable form, where the MIT licence is
# named Expat and the text is indented by one blank, each empty line a lone dot.
file(READ ${LICENSE} licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" holder "${licence}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" terms "${licence}")
string(REGEX REPLACE "\n+$" "" terms "${terms}")
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE ${OUTPUT_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: velmorique

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")
# The changelog, compressed as Debian ships it, reproducibly (no name, no time stamp).
file(COPY_FILE ${CHANGELOG} ${OUTPUT_DIR}/changelog.Debian)
execute_process(COMMAND ${GZIP} -9nf ${OUTPUT_DIR}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
