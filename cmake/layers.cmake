# One library per folder, each compiled against an include root of its own that links
# only the folders (or single headers) it may use. An include outside them fails.

# Gives target an include root under the build tree holding links to the named folders
# and files of the source tree, at their own relative paths.
function(velmorique_layer_root target)
  set(root "${CMAKE_BINARY_DIR}/layers/${target}")
  file(REMOVE_RECURSE "${root}")
  foreach(path IN LISTS ARGN)
    # A file inside a folder of the list comes with the folder's link.
    set(covered FALSE)
    foreach(other IN LISTS ARGN)
      string(FIND "${path}" "${other}/" at)
      if(at EQUAL 0)
        set(covered TRUE)
      endif()
    endforeach()
    if(covered)
      continue()
    endif()
    get_filename_component(parent "${root}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${path}" "${root}/${path}" SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PRIVATE "${root}")
  endif()
endfunction()

# In the browser every layer is built twice, once for each of the page's two modules: with
# JavaScript-based exceptions for the one that waits by Asyncify (velmorique_<name>), and
# with wasm exceptions for the one that waits by JavaScript Promise Integration
# (velmorique_<name>_jspi), which cannot suspend through the JavaScript frames that the
# other kind of exceptions puts around calls. Natively, once.
if(EMSCRIPTEN)
  set(velmorique_exception_variants "_asyncify;_jspi")
else()
  set(velmorique_exception_variants "_native")
endif()

# The target name of a layer (or of the page) in a variant: the Asyncify and the native
# variants keep the plain name.
function(velmorique_variant_name out name variant)
  if(variant STREQUAL "_jspi")
    set(${out} ${name}_jspi PARENT_SCOPE)
  else()
    set(${out} ${name} PARENT_SCOPE)
  endif()
endfunction()

# The compiler's exception option of a variant.
function(velmorique_exception_option out variant)
  if(variant STREQUAL "_jspi")
    set(${out} -fwasm-exceptions PARENT_SCOPE)
  elseif(variant STREQUAL "_asyncify")
    set(${out} -fexceptions PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# velmorique_layer(name [INTERFACE] SOURCES ... SEES ... LINKS ...): the library
# velmorique_<name>, which links the layers below it and sees only what SEES names; in the
# browser velmorique_<name>_jspi beside it, linking the _jspi layers.
function(velmorique_layer name)
  cmake_parse_arguments(LAYER "INTERFACE" "" "SOURCES;SEES;LINKS" ${ARGN})
  foreach(variant IN LISTS velmorique_exception_variants)
    velmorique_variant_name(target velmorique_${name} ${variant})
    set(links "")
    foreach(link IN LISTS LAYER_LINKS)
      velmorique_variant_name(linked ${link} ${variant})
      list(APPEND links ${linked})
    endforeach()
    if(LAYER_INTERFACE)
      add_library(${target} INTERFACE)
      target_link_libraries(${target} INTERFACE ${links})
    else()
      add_library(${target} STATIC ${LAYER_SOURCES})
      target_link_libraries(${target} PUBLIC ${links})
      velmorique_exception_option(exceptions ${variant})
      target_compile_options(${target} PRIVATE ${exceptions})
    endif()
    velmorique_layer_root(${target} ${LAYER_SEES})
  endforeach()
endfunction()
