# Runs the layer check over the small tree beside this file: it must fail and name
# each include that goes up or sideways, and none that stays inside the walls.
cmake_minimum_required(VERSION 3.22)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DTABLE=${CMAKE_CURRENT_LIST_DIR}/tree/layers.txt -DROOT=${CMAKE_CURRENT_LIST_DIR}/tree
          -P ${CHECKER}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with broken walls:\n${all}")
endif()
set(named
  "engine/core/Up.cpp includes \"engine/render/Renderer.h\": engine/core does not build on engine/render"
  "engine/physics/Beside.cpp includes \"engine/render/WorldRenderer.h\": engine/physics does not build on engine/render"
  "engine/render/IntoGame.cpp includes \"game/core/GameManager.h\": engine/render does not build on game/core"
  "game/missions/IntoContent.cpp includes \"content/Content.h\": game/missions does not build on content"
  "game/missions/IntoContent.cpp includes \"game/Loose.h\": game/missions does not build on game"
  "game/vehicles/Up.cpp includes \"game/missions/Mission.h\": game/vehicles does not build on game/missions")
foreach(n ${named})
  string(FIND "${all}" "${n}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check did not name: ${n}\nIt said:\n${all}")
  endif()
endforeach()
foreach(fine "Fine.h" "\"engine/core/Fine.h\"" "\"engine/render/Texture.h\"" "\"engine/physics/Beside.h\"" "support/Fixture.h"
        "\"game/core/LevelBounds.h\"" "\"game/vehicles/VehicleBase.h\"")
  string(FIND "${all}" "${fine}" at)
  if(at GREATER_EQUAL 0)
    message(FATAL_ERROR "the check named an include inside the walls (${fine}):\n${all}")
  endif()
endforeach()
