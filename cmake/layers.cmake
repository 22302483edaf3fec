# The layers of the program: which folders each folder may include, and so which libraries its
# library links. This table is the one place the layers are written; the build holds every folder
# to it (check_layers.cmake runs before each folder's library is compiled, and an include across
# an edge not listed here stops the build).
#
#   runtime <- model <- tax <- ui <- pages <- {return, accounts}
#                              ui <- {entry, admin}
#   {entry, return, accounts, admin} <- start;  tools and data beside, tests and bench above all.
#
# folder     may include (its own folder always)
set(TLV_LAYERS
  "runtime:"
  "model:runtime"
  "tax:runtime model"
  "ui:runtime model tax"
  "pages:runtime model tax ui"
  "entry:runtime model tax ui"
  "return:runtime model tax ui pages"
  "accounts:runtime model tax ui pages"
  "admin:runtime model tax ui"
  "start:runtime model tax ui pages entry return accounts admin"
  "data:runtime model"
  "tools:runtime model tax ui pages entry return accounts admin start")

# The libraries of the runtime (runtime/*), linked by whoever may use the runtime.
set(TLV_RUNTIME_LIBS tlv_form tlv_console tlv_cp850 tlv_format tlv_device tlv_platform tlv_memfile tlv_table tlv_pdf)

# The folders `folder` may include, into `out`.
function(tlv_layer_allowed folder out)
  foreach(entry IN LISTS TLV_LAYERS)
    if(entry MATCHES "^${folder}:(.*)$")
      string(REPLACE " " ";" allowed "${CMAKE_MATCH_1}")
      set(${out} ${allowed} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "cmake/layers.cmake: no layer for the folder ${folder}")
endfunction()

# The check of one folder's includes: a stamp remade whenever a source of the folder changes, that
# every target given depends on.
function(tlv_layer_check folder)
  if(NOT TARGET tlv_layer_${folder})
    tlv_layer_allowed(${folder} allowed)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    set(stamp ${CMAKE_BINARY_DIR}/layers/${folder}.stamp)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DTLV_ROOT=${PROJECT_SOURCE_DIR} -DTLV_FOLDER=${folder} "-DTLV_ALLOWED=${allowed}"
              -DTLV_STAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
      DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake ${PROJECT_SOURCE_DIR}/cmake/layers.cmake
      COMMENT "Checking the includes of ${folder}/ against the layers"
      VERBATIM)
    add_custom_target(tlv_layer_${folder} DEPENDS ${stamp})
  endif()
  foreach(target IN LISTS ARGN)
    add_dependencies(${target} tlv_layer_${folder})
  endforeach()
endfunction()

# A folder's library: checked, and linked to the libraries of the folders it may include.
function(tlv_layer_library folder target)
  tlv_layer_check(${folder} ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  tlv_layer_allowed(${folder} allowed)
  foreach(below IN LISTS allowed)
    if(below STREQUAL "runtime")
      target_link_libraries(${target} PUBLIC ${TLV_RUNTIME_LIBS})
    else()
      target_link_libraries(${target} PUBLIC tlv_${below})
    endif()
  endforeach()
endfunction()
