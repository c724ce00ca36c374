# The module walls: which source folder may include which. Each layer names the
# folder its sources live in and the layers it builds on; a layer may include
# itself, those it builds on and, in turn, theirs. check_layers.cmake reads the
# table this writes and fails on an include that goes up or sideways.

# kr_layer(<name> DIR <folder> [DEPENDS <layers>])
function(kr_layer name)
  cmake_parse_arguments(L "" "DIR" "DEPENDS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KR_LAYERS ${name})
  set_property(GLOBAL PROPERTY KR_LAYER_DIR_${name} ${L_DIR})
  set_property(GLOBAL PROPERTY KR_LAYER_DEPS_${name} ${L_DEPENDS})
endfunction()

# Every layer `name` builds on, directly or through others.
function(kr_layer_closure name out)
  set(seen "")
  set(work ${name})
  while(work)
    list(POP_FRONT work n)
    get_property(deps GLOBAL PROPERTY KR_LAYER_DEPS_${n})
    foreach(d ${deps})
      if(NOT d IN_LIST seen)
        list(APPEND seen ${d})
        list(APPEND work ${d})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Writes the table (one line per layer: name|folder|allowed layers) and adds the
# check to the build as the target `kr_layers`, run again whenever a checked source
# changes.
function(kr_layer_check table)
  get_property(layers GLOBAL PROPERTY KR_LAYERS)
  set(text "")
  set(checked "")
  foreach(l ${layers})
    get_property(dir GLOBAL PROPERTY KR_LAYER_DIR_${l})
    kr_layer_closure(${l} allowed)
    list(JOIN allowed "," allowedText)
    string(APPEND text "${l}|${dir}|${allowedText}\n")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND checked ${files})
  endforeach()
  file(WRITE ${table} "${text}")
  set(stamp ${CMAKE_BINARY_DIR}/layers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTABLE=${table} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/tools/check_layers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${checked} ${table} ${CMAKE_SOURCE_DIR}/tools/check_layers.cmake
    COMMENT "Checking the module walls"
    VERBATIM)
  add_custom_target(kr_layers ALL DEPENDS ${stamp})
endfunction()
