# Joins the page's scripts into page.js, in the order given, inside one function: a classic
# script, so that the page also opens from disk (a browser loads no module script from a
# file:// page), and one scope, so that each script calls the others' functions by name.
#   cmake -DOUTPUT=page/page.js -DSCRIPTS="state.js;screen.js;..." -P join_scripts.cmake
set(text "\"use strict\";\n\n(() => {\n")
foreach(script IN LISTS SCRIPTS)
  file(READ "${script}" body)
  get_filename_component(name "${script}" NAME)
  string(APPEND text "// ---- ${name}\n${body}\n")
endforeach()
string(APPEND text "})();\n")
file(WRITE "${OUTPUT}" "${text}")
