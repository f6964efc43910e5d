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

# velmorique_layer(name [INTERFACE] SOURCES ... SEES ... LINKS ...): the library
# velmorique_<name>, which links the layers below it and sees only what SEES names.
function(velmorique_layer name)
  cmake_parse_arguments(LAYER "INTERFACE" "" "SOURCES;SEES;LINKS" ${ARGN})
  set(target velmorique_${name})
  if(LAYER_INTERFACE)
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${LAYER_LINKS})
  else()
    add_library(${target} STATIC ${LAYER_SOURCES})
    target_link_libraries(${target} PUBLIC ${LAYER_LINKS})
  endif()
  velmorique_layer_root(${target} ${LAYER_SEES})
endfunction()
